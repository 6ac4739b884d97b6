#!/usr/bin/env bash
# Runs the example host twice against the stand-in services: offline, and then online.
# Usage: demo.sh <example_host>
set -euo pipefail

host=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
service=$work/service
mkdir "$service"

# await <what> <command>...
await() {
  local what=$1 deadline=$((SECONDS + 60))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || { echo "Gave up waiting for $what." >&2 && return 1; }
    sleep 0.05
  done
}

# The library adds events of its own.
example_events() { grep -F '"event.workflow": "Drawing"' "$service/events.jsonl"; }
all_arrived() { (($(example_events | wc -l) >= 50)); }

# It ends when its folder is gone.
python3 "$(dirname "$0")/standin.py" "$service" &
await "the stand-in" test -e "$service/port"

run_host() {
  env -u no_proxy -u NO_PROXY https_proxy="http://127.0.0.1:$(<"$service/port")" \
    SSL_CERT_FILE="$service/authority.pem" XDG_DATA_HOME="$work/data" TMPDIR="$work" "$host" "$@"
}

echo "== First run: offline"
run_host record
echo "They wait on disk, encrypted:"
(cd "$work/data" && find . -path '*/anon_events/*' -type f -printf '  %P\n')

echo
echo "== Second run: online, over HTTPS to a stand-in for the service"
await "the events" all_arrived | run_host deliver

echo
echo "== What the service received"
example_events | python3 -c '
import collections, json, sys
events = [json.loads(line) for line in sys.stdin]
names = ("event.workflow", "event.subcategory", "event.type", "event.subtype")
kinds = collections.Counter(" / ".join(event["data"][name] for name in names) for event in events)
for kind, count in kinds.items():
    print(f"{count:4} x {kind}")
print("\nThe last one in full:")
print(json.dumps(events[-1], indent=2))'
