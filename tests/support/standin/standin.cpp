/*
 * Drives a helper process through files in a shared temporary folder: commands are appended to one
 * file as JSON lines, and what the helper received and accepted is read back from others. The
 * constructor waits for the port file before it trusts the authority and points the proxy
 * variables at the helper, which needs that port. `requestsRead_` and `eventsRead_` remember how
 * far each log was read, so a poll parses only the lines added since, and the results pile up in
 * `requests_` and `events_`.
 */
#include "tests/support/standin/standin.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "tests/support/waiting.h"

namespace velmora::test {
namespace {

using nlohmann::json;

/// The complete lines from `position` on, which moves past them.
std::vector<json> readNewLines(const std::filesystem::path& file, std::streamoff& position) {
  std::ifstream in(file, std::ios::binary);
  in.seekg(position);
  std::vector<json> lines;
  // A last line without its newline sets eof and is left for a later call, since it may still be
  // being written. The added 1 is the newline: a line of 10 bytes moves `position` from 0 to 11.
  for (std::string line; std::getline(in, line) && !in.eof(); position += std::ssize(line) + 1) {
    lines.push_back(json::parse(line));
  }
  return lines;
}

std::string readRange(const std::filesystem::path& file, std::streamoff offset, std::size_t size) {
  std::string bytes(size, '\0');
  std::ifstream(file, std::ios::binary).seekg(offset).read(bytes.data(), std::ssize(bytes));
  return bytes;
}

}  // namespace

Reply Reply::withHeader(const std::string& name, const std::string& value) const {
  Reply answer = *this;
  answer.fields_["headers"].push_back(json::array({name, value}));
  return answer;
}

Reply Reply::with(const char* field, const std::string& value) const {
  Reply answer = *this;
  // A later value replaces an earlier one, so `stalled().cutShort()` keeps only the fault "cut".
  answer.fields_[field] = value;
  return answer;
}

StandIn::StandIn() : process_(folder_.path()) {
  const auto portFile = folder_.path() / "port";
  if (!eventually([&] { return std::filesystem::exists(portFile); })) {
    throw std::runtime_error("the stand-in did not start");
  }
  trustAuthority(folder_.path() / "authority.pem");
  const std::string proxy = "http://127.0.0.1:" + readFile(portFile);
  for (const char* name : {"http_proxy", "https_proxy"}) setProxyVariable(name, proxy);
  for (const char* name : {"no_proxy", "NO_PROXY"}) setProxyVariable(name, "");
}

void StandIn::answerNext(const std::vector<Reply>& answers, const std::string& path) {
  command("script", {{"path", path}, {"answers", answers}});
}

void StandIn::answerAtRandom(std::uint32_t seed, const std::vector<Reply>& choices) {
  command("random", {{"seed", seed}, {"answers", choices}});
}

void StandIn::release() { command("release", json::object()); }

void StandIn::present(Certificate certificate) {
  // Indexed by the enumerator, so the order must match `Certificate`: `WrongName` is 2 and picks
  // "wrong-name".
  constexpr const char* kKinds[] = {"valid", "untrusted", "wrong-name"};
  command("certificate", {{"kind", kKinds[static_cast<int>(certificate)]}});
}

void StandIn::addUser(const std::string& token, const json& profile,
                      const std::string& trackingFlag) {
  command("user", {{"token", token}, {"profile", profile}, {"tracking_flag", trackingFlag}});
}

std::vector<ReceivedRequest> StandIn::requests(std::string_view path) {
  // New requests are stored whatever their path, because the offset moves past them and a later
  // call may ask for another path.
  for (const json& line : readNewLines(folder_.path() / "requests.jsonl", requestsRead_)) {
    requests_.push_back({line["method"], line["url"], line["path"], line["headers"],
                         readRange(folder_.path() / "bodies.bin", line["offset"], line["size"]),
                         line["status"]});
  }
  std::vector<ReceivedRequest> chosen;
  std::ranges::copy_if(requests_, std::back_inserter(chosen), [&](const ReceivedRequest& request) {
    return path.empty() || request.path == path;
  });
  return chosen;
}

const std::vector<json>& StandIn::events() {
  std::vector<json> added = readNewLines(folder_.path() / "events.jsonl", eventsRead_);
  std::ranges::move(added, std::back_inserter(events_));
  return events_;
}

std::vector<json> StandIn::takeEvents() {
  // Called to pull in the latest lines. `eventsRead_` stays where it is afterwards, so events once
  // taken do not come back.
  events();
  return std::exchange(events_, {});
}

void StandIn::command(const char* name, const json& arguments) {
  std::ofstream out(folder_.path() / "commands.jsonl", std::ios::binary | std::ios::app);
  out.exceptions(std::ios::failbit | std::ios::badbit);
  // `dump` escapes line breaks inside strings, which keeps each command on one line, such as
  // {"release":{}}.
  out << json{{name, arguments}}.dump() << '\n' << std::flush;
}

}  // namespace velmora::test
