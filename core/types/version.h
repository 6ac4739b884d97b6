#pragma once

namespace velmora {

/// The version that the engine reports in its events and in its log.
inline constexpr char kEngineVersion[] = "1.39.0+20230816";

}  // namespace velmora
