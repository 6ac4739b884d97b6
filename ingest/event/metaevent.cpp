/*
 * Builds the JSON reports that the engine submits about itself: lifecycle, heartbeat, disk and
 * service call events. The public functions choose the four heading texts and pass a callback for
 * the details to createEvent, which writes both through one EventWriter into the event it returns.
 * Nothing is kept between calls.
 */
#include "ingest/event/metaevent.h"

#include "ingest/event/eventwriter.h"

namespace velmora {
namespace {

constexpr std::string_view kLifecycle = "Lifecycle";
constexpr std::string_view kEngine = "Velmora";
constexpr std::string_view kSdk = "SDK";

/// The attributes by which the service tells one kind of event from another.
struct Heading {
  // Views only: the texts must live until createEvent returns, which holds for literals and for
  // the callers' arguments.
  std::string_view workflow;
  std::string_view subcategory;
  std::string_view type;
  std::string_view subtype;
};

// The details are added between the heading and write(), so both end up in the same object. The
// writer fills event.json by reference, so write() has to come before the return.
template <typename AddDetails>
MetaEvent createEvent(const Heading& heading, const AddDetails& addDetails) {
  MetaEvent event;
  EventWriter writer(event.json);
  writer.setEventWorkflow(heading.workflow)
      .setEventSubcategory(heading.subcategory)
      .setEventType(heading.type)
      .setEventSubtype(heading.subtype);
  addDetails(writer);
  writer.write();
  return event;
}

std::string_view roleOf(bool isComponent) { return isComponent ? "Component" : "Host"; }

// Init and exit events share this shape, with "success" as the type, and differ only in the
// subtype.
MetaEvent createLifecycleEvent(std::string_view subtype, bool isComponent,
                               const std::string& configGuid,
                               const debug::CacheStatistics& statistics) {
  return createEvent({kLifecycle, roleOf(isComponent), "success", subtype},
                     [&](EventWriter& writer) {
                       writer.setEntityConfig({{"guid", configGuid}}).setEntityDebug(statistics);
                     });
}

}  // namespace

MetaEvent createLifecycleInitEvent(bool isComponent, const std::string& configGuid,
                                   const debug::CacheStatistics& statistics) {
  return createLifecycleEvent("init", isComponent, configGuid, statistics);
}

MetaEvent createLifecycleExitEvent(bool isComponent, const std::string& configGuid,
                                   const debug::CacheStatistics& statistics) {
  return createLifecycleEvent("exit", isComponent, configGuid, statistics);
}

MetaEvent createLifecycleWarningEvent(bool isComponent, std::string_view type,
                                      std::string_view subtype, std::size_t count) {
  return createEvent({kLifecycle, roleOf(isComponent), type, subtype},
                     [&](EventWriter& writer) { writer.setEventCount(std::to_string(count)); });
}

MetaEvent createHeartbeatEvent(const debug::CacheStatistics& statistics,
                               const profiler::Samples& samples) {
  return createEvent({kEngine, kSdk, "heartbeat", "app"}, [&](EventWriter& writer) {
    writer.setEntityDebug(statistics).setEntityPerf(samples);
  });
}

MetaEvent createDiskWarningEvent(std::string_view source, std::string_view reason,
                                 std::uint64_t count, std::uint64_t folderSize) {
  return createEvent({kEngine, kSdk, "warn", "size"}, [&](EventWriter& writer) {
    // The reason goes out as the error code and the source as the error type. A purge of 3 part
    // files from a folder of 2048 bytes gives code "Empty", count "3" and value "2048".
    writer.setEventErrorCode(reason)
        .setEventErrorType(source)
        .setEventErrorDesc("disk")
        .setEventCount(std::to_string(count))
        .setEventValue(std::to_string(folderSize));
  });
}

MetaEvent createServiceCallEvent(std::string_view service, const std::error_code& error,
                                 std::string_view text) {
  // The service takes the place of the subcategory. An error with value 0 counts as a success.
  return createEvent({kEngine, service, error ? "error" : "success", "api"},
                     [&](EventWriter& writer) {
                       // An error of value 404 with no text gives type "error", code "404" and the
                       // error's own message as description; a success carries no code.
                       if (error) writer.setEventErrorCode(std::to_string(error.value()));
                       writer.setEventErrorDesc(text.empty() ? error.message() : std::string(text));
                     });
}

}  // namespace velmora
