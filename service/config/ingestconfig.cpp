#include "service/config/ingestconfig.h"

#include "service/deployment.h"

namespace velmora::service::config::ingest {

Config::Config() {
  validation.rules = {
      {"event.workflow", {true, Pattern(), "Unknown"}},
      {"event.category", {true, Pattern("^(DESKTOP|WEB|MOBILE|SERVICE|UNKNOWN)$"), "UNKNOWN"}},
      {"event.subcategory", {true, Pattern(R"(^(?:[A-Z][^\s]*\s*)+$)"), "Unknown"}},
      {"event.type", {true, Pattern("^[a-z]+$"), "unknown"}},
      {"event.subtype", {true, Pattern("^[a-z0-9-]+$"), "unknown"}},
  };
  security.encryptionPassphrase = deployment::kPassphrase;
}

}  // namespace velmora::service::config::ingest
