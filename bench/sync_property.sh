#!/usr/bin/env bash
# The long run of the sync property test (tests/sync/sync_property_test.cpp):
# many seeds, many steps each; CI runs three short ones.
#   bench/sync_property.sh [BUILD_DIR] [FIRST_SEED] [LAST_SEED] [STEPS]
set -euo pipefail
BUILD=${1:-build}
FIRST=${2:-1}
LAST=${3:-100}
STEPS=${4:-200}
failed=0
for seed in $(seq "$FIRST" "$LAST"); do
  if ! TALLOWBY_SYNC_SEEDS=$seed TALLOWBY_SYNC_STEPS=$STEPS "$BUILD/tests/sync_sync_property_test" >"/tmp/sync-property-$seed.log" 2>&1; then
    echo "seed $seed failed: /tmp/sync-property-$seed.log"
    failed=$((failed + 1))
  fi
done
echo "$((LAST - FIRST + 1 - failed)) of $((LAST - FIRST + 1)) seeds passed ($STEPS steps each)"
[ "$failed" -eq 0 ]
