// A small host. "example_host record" records a few events while offline and ends;
// "example_host deliver" goes online and lets the library deliver them, until its input ends.

#include <pexavelmora.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

void check(int result, const char* what) {
  if (result == PVResultOk) return;
  std::cerr << what << " failed with " << result << '\n';
  std::exit(EXIT_FAILURE);
}

void start() {
  check(PVInitPexaVelmora("0b7c6f0e-52d1-4c3a-9a55-7e1d2f6b8c40", PVEnvironmentProd, "sketchpad",
                          "example-api-key", PVSourceTypeHost, PVSourceCategoryDesktop,
                          PVConsentDefault, /*sdkLog=*/false,
                          R"({"source.name":"Sketchpad","source.version":"2.1"})", /*batch=*/1,
                          /*auth=*/0, PVValidationAsConfigured, /*hostLog=*/0, /*logName=*/nullptr),
        "PVInitPexaVelmora");
}

void record() {
  // A cached event gathers columns for as long as the work that it describes goes on.
  const int drawing = PVCreateNewCacheUsingGID("Drawing", "Canvas", "edit", "session", "sketch-1");

  // With the cached event these make a full batch, which goes out as soon as it can.
  const int strokes = 49;
  for (int stroke = 1; stroke <= strokes; ++stroke) {
    const std::string count = std::to_string(stroke);
    PVEventData event;
    event.eventWorkflow = "Drawing";
    event.eventSubcategory = "Canvas";
    event.eventType = "click";
    event.eventSubtype = stroke % 7 == 0 ? "eraser" : "brush";
    event.eventCount = count.c_str();
    check(PVSubmitEvent(&event), "PVSubmitEvent");
    PVUpdateCustomColumnOfCachedEvent(drawing, "strokes", count.c_str());
  }

  PVSubmitArchivedEvent(drawing);
  std::cout << "Recorded " << strokes + 1 << " events while offline." << std::endl;
}

void deliver() {
  check(PVSetVelmoraOnline(), "PVSetVelmoraOnline");
  std::cout << "Online as session " << PVGetVelmoraSessionGUID() << '.' << std::endl;
  std::cin.get();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc == 2 ? argv[1] : "";
  if (mode != "record" && mode != "deliver") {
    std::cerr << "usage: example_host record|deliver\n";
    return EXIT_FAILURE;
  }

  start();
  mode == "record" ? record() : deliver();
  check(PVExitVelmora(), "PVExitVelmora");
}
