#!/usr/bin/env bash
# One ledger on two computers through two real syncthing instances on this
# machine's loopback, each with its own home and its own folder (docs/sync.md):
# A sets the folder up, B joins once syncthing brought the files over, both
# change the ledger offline, syncthing brings the folders together, and both
# ledgers end with every change of both.
#
#   bench/sync_syncthing.sh [BUILD_DIR]
#
# Needs Debian's syncthing package (and python3 to write its configuration);
# without them it says so and exits 77, which test runners count as skipped.
set -euo pipefail

BUILD=${1:-build}
CLI=$(realpath "$BUILD/app/tallowby-cli")
for tool in syncthing python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed: skipped"
    exit 77
  fi
done

WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
export TLW_SYNC_PASS="a passphrase for the test"

# A free loopback port.
port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

make_home() { # name -> writes $WORK/$1/home/config.xml, prints the device id
  local home=$WORK/$1/home
  mkdir -p "$home" "$WORK/$1/folder"
  syncthing generate --home="$home" --no-default-folder >/dev/null 2>&1 \
    || syncthing -generate="$home" >/dev/null 2>&1
  syncthing --home="$home" --device-id 2>/dev/null || syncthing -home="$home" -device-id
}

configure() { # name gui-port listen-port self-id other-id other-port
  python3 - "$WORK/$1/home/config.xml" "$2" "$3" "$4" "$5" "$6" "$WORK/$1/folder" <<'EOF'
import sys, xml.etree.ElementTree as ET
path, gui, listen, me, other, other_port, folder = sys.argv[1:]
tree = ET.parse(path)
root = tree.getroot()
for f in root.findall('folder'):
    root.remove(f)
g = root.find('gui')
g.set('tls', 'false')
g.find('address').text = '127.0.0.1:' + gui
o = root.find('options')
def option(name, value):
    for e in o.findall(name):
        o.remove(e)
    ET.SubElement(o, name).text = value
option('listenAddress', 'tcp://127.0.0.1:' + listen)
for name in ('globalAnnounceEnabled', 'localAnnounceEnabled', 'relaysEnabled', 'natEnabled', 'startBrowser',
             'crashReportingEnabled'):
    option(name, 'false')
option('urAccepted', '-1')
option('autoUpgradeIntervalH', '0')
d = ET.SubElement(root, 'device', {'id': other, 'name': 'other', 'compression': 'metadata', 'introducer': 'false'})
ET.SubElement(d, 'address').text = 'tcp://127.0.0.1:' + other_port
f = ET.Element('folder', {'id': 'tallowby', 'label': 'tallowby', 'path': folder, 'type': 'sendreceive',
                          'rescanIntervalS': '2', 'fsWatcherEnabled': 'true', 'fsWatcherDelayS': '1'})
ET.SubElement(f, 'device', {'id': me})
ET.SubElement(f, 'device', {'id': other})
root.insert(0, f)
tree.write(path)
EOF
}

start() { # name
  syncthing serve --home="$WORK/$1/home" --no-browser --no-restart >"$WORK/$1/log" 2>&1 &
  PIDS+=($!)
}

# Waits until every file of one folder is in the other with the same content.
wait_alike() { # from to seconds
  local deadline=$((SECONDS + $3))
  while ((SECONDS < deadline)); do
    local same=1
    for f in "$WORK/$1/folder"/*; do
      [ -f "$f" ] || continue
      cmp -s "$f" "$WORK/$2/folder/$(basename "$f")" || same=0
    done
    ((same)) && return 0
    sleep 1
  done
  echo "syncthing did not bring $1's folder to $2 in $3 s" >&2
  exit 1
}

ID_A=$(make_home a)
ID_B=$(make_home b)
GUI_A=$(port); GUI_B=$(port); LISTEN_A=$(port); LISTEN_B=$(port)
configure a "$GUI_A" "$LISTEN_A" "$ID_A" "$ID_B" "$LISTEN_B"
configure b "$GUI_B" "$LISTEN_B" "$ID_B" "$ID_A" "$LISTEN_A"
start a
start b

sync() { "$CLI" sync "$WORK/$1.tlwf" --folder "$WORK/$1/folder" --passphrase-env TLW_SYNC_PASS; }
notes() { "$CLI" export "$WORK/$1.tlwf" --from 2000-01-01 --to 2099-12-31 --json \
  | python3 -c 'import json,sys; print("\n".join(sorted(t["notes"] for t in json.load(sys.stdin)["transactions"])))'; }

"$CLI" init "$WORK/a.tlwf" >/dev/null
for i in 1 2 3; do "$CLI" add-transaction "$WORK/a.tlwf" 2024-05-0$i 1$i.50 --notes "a before $i" >/dev/null; done
sync a
wait_alike a b 120
sync b
for i in 1 2; do
  "$CLI" add-transaction "$WORK/a.tlwf" 2024-06-0$i 2$i --notes "a offline $i" >/dev/null
  "$CLI" add-transaction "$WORK/b.tlwf" 2024-06-0$i 3$i --notes "b offline $i" >/dev/null
done
sync a
sync b
wait_alike a b 120
wait_alike b a 120
sync a
sync b
wait_alike a b 120
wait_alike b a 120
sync a
sync b
if [ "$(notes a)" != "$(notes b)" ] || [ "$(notes a | wc -l)" -ne 7 ]; then
  echo "the ledgers differ:" >&2
  diff <(notes a) <(notes b) >&2 || true
  exit 1
fi
echo "both ledgers hold the same 7 transactions after syncing through syncthing"
