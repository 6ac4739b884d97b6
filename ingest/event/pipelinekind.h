#pragma once

#include <array>
#include <string_view>

#include "core/types/names.h"

namespace velmora {

/// The lines of an ingest instance. The values count from 0, so they can index an array.
enum class PipelineKind { Meta, AuthInvalid, Auth, AnonInvalid, Anon };

/// Every kind, in order.
inline constexpr std::array kPipelineKinds = {PipelineKind::Meta, PipelineKind::AuthInvalid,
                                              PipelineKind::Auth, PipelineKind::AnonInvalid,
                                              PipelineKind::Anon};

/// Whether the line holds events of a signed-in user, which go when that user opts out.
constexpr bool isAuth(PipelineKind kind) {
  return kind == PipelineKind::Auth || kind == PipelineKind::AuthInvalid;
}

constexpr bool holdsInvalidRecords(PipelineKind kind) {
  return kind == PipelineKind::AuthInvalid || kind == PipelineKind::AnonInvalid;
}

inline std::string_view pipelineKindToString(PipelineKind kind) {
  static constexpr std::string_view kNames[] = {"meta", "auth_invalid", "auth", "anon_invalid",
                                                "anon"};
  return nameOf(kind, kNames).value_or("unknown");
}

}  // namespace velmora
