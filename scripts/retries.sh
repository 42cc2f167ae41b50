# A developer's reruns of failed tests (QOR_TEST_RETRIES=N, N runs at most), loaded by run_ctest
# only when asked for: CI runs every test once. Every test that failed a run and passed a later
# one is kept in FLAKY_TESTS ("DIR: test") and listed by report_flaky_tests.
FLAKY_TESTS=("${FLAKY_TESTS[@]}")

# The ctest arguments for the reruns; fails on a count that is no whole number above 1.
retry_arguments() {
    local retries="${QOR_TEST_RETRIES:-1}"
    if ! [[ "$retries" =~ ^[1-9][0-9]*$ ]]; then
        echo "QOR_TEST_RETRIES must be a whole number of runs, 1 or more: '$retries'" >&2
        return 2
    fi
    echo "--repeat until-pass:$retries"
}

# note_flaky_tests DIR LOG: the tests of a ctest output log that failed a run and passed their
# last one (ctest pads a short run counter with spaces: "  77/4853 Test #4411: ...").
note_flaky_tests() {
    local name
    while IFS= read -r name; do
        [ -n "$name" ] && FLAKY_TESTS+=("$1: $name")
    done < <(awk '
        match($0, /^ *([0-9]+\/[0-9]+ )? *Test +#[0-9]+: /) {
            rest = substr($0, RSTART + RLENGTH)
            name = rest; sub(/ \.+.*$/, "", name)
            result = rest; sub(/^[^ ]+ \.+ */, "", result)
            if (!(name in last)) order[++n] = name
            if (result ~ /^\*\*\*/ && result !~ /^\*\*\*Skipped/) failed[name] = 1
            last[name] = result
        }
        END { for (i = 1; i <= n; ++i) if (order[i] in failed && last[order[i]] ~ /^Passed/) print order[i] }
    ' "$2")
}

report_flaky_tests() {
    echo
    if [ ${#FLAKY_TESTS[@]} -eq 0 ]; then
        echo "No test needed a retry."
        return
    fi
    echo "Tests that failed a run and passed on a retry (${#FLAKY_TESTS[@]}):"
    printf '    %s\n' "${FLAKY_TESTS[@]}"
}
