#!/usr/bin/env bash
# Runs one fuzz target until it has used a budget of CPU seconds (user + system), not wall seconds: on a
# shared machine a wall-clock limit says little about how much fuzzing was done. The run is split into
# rounds of -max_total_time (wall time is never less than CPU time, so a round never overshoots); each
# round resumes on the same corpus, and the CPU used so far is kept in <corpus>.cpu so that a stopped
# run can be resumed later with the same command.
#
#   run-budget.sh <fuzzer executable> <work corpus> <cpu seconds> [seed folder]
#
# Stops at the first finding (the fuzzer's exit code is returned; the input is in <work corpus>.artifacts/).
set -u
fuzzer=$1
corpus=$2
budget=$3
seeds=${4:-}

mkdir -p "$corpus" "$corpus.artifacts"
ledger="$corpus.cpu"
[ -f "$ledger" ] || echo 0 > "$ledger"
log="$corpus.log"

while :; do
	used=$(cat "$ledger")
	left=$(( budget - used ))
	if [ "$left" -le 0 ]; then
		echo "== $(basename "$fuzzer"): $used CPU seconds (budget $budget)"
		tail -n 20 "$log" | grep -E '^(#[0-9]+|stat::)' | tail -n 8
		exit 0
	fi
	round=$(( left < 60 ? 60 : left ))
	timing=$(mktemp)
	VERDIL_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy /usr/bin/time -f '%U %S' -o "$timing" \
		"$fuzzer" -timeout=10 -rss_limit_mb=2048 -max_total_time="$round" -print_final_stats=1 \
		-artifact_prefix="$corpus.artifacts/" "$corpus" ${seeds:+"$seeds"} >> "$log" 2>&1
	status=$?
	cpu=$(awk 'END { printf "%d", $1 + $2 + 0.5 }' "$timing")
	rm -f "$timing"
	echo $(( used + cpu )) > "$ledger"
	if [ "$status" -ne 0 ]; then
		echo "== $(basename "$fuzzer"): finding after $(( used + cpu )) CPU seconds (exit $status); see $log"
		exit "$status"
	fi
done
