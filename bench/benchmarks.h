#pragma once

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace velmora::bench {

/// The events of a large backlog.
constexpr int kBacklog = 100'000;

/// The bare work of storing one event: a parse, a serialisation, an encryption and three writes.
void floor(benchmark::State& state);

/// Starts the library, offline and without logs, with as many stored events as the argument says.
void startLibrary(const benchmark::State& state);
void stopLibrary(const benchmark::State& state);

/// One `PVSubmitEvent` of ten short fields.
void submit(benchmark::State& state);

/// Stores a backlog, and counts the most memory that the process has held so far.
void footprint(benchmark::State& state);

/// Sends a backlog through a transport that answers at once.
void drain(benchmark::State& state);

/// Counts how often an engine that is online and has nothing to do wakes up.
void idle(benchmark::State& state);

/// Makes room on the disk for the next measurement.
void removeStoredEvents();

inline void check(int result) {
  if (result != 0) throw std::runtime_error("the library gave " + std::to_string(result));
}

}  // namespace velmora::bench
