#!/usr/bin/env bash
# The bash completion of qz4t-cli offers the program's commands and options, the values of
# the options that have a few, and configuration files.
# completion.sh COMPLETION_FILE QZ4T_CLI WORK_DIR
set -uo pipefail
source "$1"
program=$2
mkdir -p "$3/files/sub" && cd "$3/files" || exit 1
touch site.rmn site.json site.csv notes.txt run.jsonl

failures=0
# expect "WORDS..." -- "COMPLETIONS...": the last word is the one being completed.
expect() {
    local words=() wanted
    while [ "$1" != "--" ]; do
        words+=("$1")
        shift
    done
    wanted=$2
    COMP_WORDS=("$program" "${words[@]}")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _qz4t_cli
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
    wanted=$(printf '%s\n' $wanted | sort | xargs)
    if [ "$got" != "$wanted" ]; then
        echo "qz4t-cli ${words[*]}<TAB>: got \"$got\", expected \"$wanted\""
        failures=$((failures + 1))
    fi
}

expect "" -- "ports read write diff show convert defaults link-test provision report history survey sheet"
expect r -- "read report"
expect -q w -- "write"
expect - -- "--help --version --quiet"
expect read --fo -- "--format"
expect write site.rmn --d -- "--device --digi --dry-run"
expect read --format "" -- "rmn json csv"
expect show site.rmn --format "" -- "json csv table"
expect read --port 1 -- "1 10 11 12 13 14 15 16"
expect defaults --band "" -- "1 2 3 4 5 6 7 8"
expect read --simulator = "" -- "1 2 3 4 5 6 7 8"
expect read --simulator --simulator-fault = ha -- "hang-up"
expect read --remote "" -- ""
expect write "" -- "site.rmn site.json site.csv sub"
expect diff site.rmn m -- "modem"
expect read -o s -- "site.rmn site.json site.csv sub"
expect link-test 2 --m -- "--max-loss"
expect link-test "" -- ""
expect report "" -- "run.jsonl sub"
expect report run.jsonl -o s -- "site.csv sub"
expect provision site.rmn --roster "" -- "site.csv sub"
expect provision site.rmn --roster site.csv --log "" -- "run.jsonl sub"
expect history "" -- "list export"
expect history --port 2 e -- "export"
expect history export "" -- "all"
expect history list "" -- ""
expect s -- "show survey sheet"
expect survey --ta -- "--targets"
expect survey --attempts "" -- "1 2 3 4 5"
expect survey --save s -- "sub"
expect survey "" -- ""
expect sheet m -- "modem"
expect sheet site.rmn -o "" -- "sub"
exit $((failures > 0))
