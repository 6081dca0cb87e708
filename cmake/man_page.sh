#!/usr/bin/env bash
# Writes a manual page for one of our programs from its own --help text, so the
# page cannot drift from the program.
#   man_page.sh <program> <output> <version> <summary> <extra.roff> [commands]
# The summary is the NAME line; the extra file holds hand-written sections (a
# description, the environment, the exit status). With "commands" the program
# takes "<command> [options]" (r52cli): every command listed in its help gets a
# section with its own options.
set -euo pipefail
program=$1 output=$2 version=$3 summary=$4 extra=$5 mode=${6:-}
name=$(basename "$program")

# Roff-safe text: backslashes, leading dots and quotes, and hyphens in options.
escape() { sed -e 's/\\/\\e/g' -e "s/^\([.']\)/\\\\\&\1/"; }

# Entries ("  -o, --out <file>  text", continued by deeper-indented lines)
# become tagged paragraphs; headings ("Arguments:") and other lines paragraphs.
options_to_roff() {
    escape | awk '
        /^  [^ ]/ {
            line = $0; sub(/^ +/, "", line)
            n = match(line, /  +/)
            if (n) { tag = substr(line, 1, n - 1); text = substr(line, n); sub(/^ +/, "", text) }
            else { tag = line; text = "" }
            gsub(/-/, "\\-", tag)
            print ".TP"; print "\\fB" tag "\\fR"; if (text != "") print text
            para = 0
            next
        }
        /^ +[^ ]/ { line = $0; sub(/^ +/, "", line); print line; next }
        /^$/ { para = 0; next }
        /:$/ { print ".PP"; print "\\fI" $0 "\\fR"; para = 0; next }
        { if (!para) print ".PP"; print; para = 1 }'
}

# The hand-written DESCRIPTION goes before the options, its other sections after.
description() { awk '/^\.SH/ { n++ } n < 2' "$extra"; }
other_sections() { awk '/^\.SH/ { n++ } n >= 2' "$extra"; }

# The part of a --help text after its "Options:" line.
options_of() { sed -n '/^Options:/,$p' | tail -n +2; }
# The part between the usage line and "Options:", less the echoed command words.
about_of() { sed -n '2,/^Options:/p' | sed '$d' | grep -vx "$1" || true; }

{
    upper=$(printf '%s' "$name" | tr '[:lower:]' '[:upper:]')
    echo ".TH $upper 1 \"\" \"$name $version\" \"User Commands\""
    echo ".SH NAME"
    echo "$name \\- $summary"
    echo ".SH SYNOPSIS"
    if [ "$mode" = commands ]; then
        echo ".B $name"
        echo ".I command"
        echo ".RI [ options ]"
        help=$("$program" --help)
        description
        echo ".SH COMMANDS"
        printf '%s\n' "$help" | sed -n '/^Commands:/,/^$/p' | sed '1d;/^$/d' |
            while IFS= read -r line; do
                words=$(printf '%s\n' "$line" | sed -E 's/^ +//; s/ {2,}.*//')
                text=$(printf '%s\n' "$line" | sed -E 's/^ +[^ ].*[^ ] {2,}//')
                echo ".SS $words"
                printf '%s\n' "$text" | escape
                echo ".PP"
                # shellcheck disable=SC2086
                sub=$("$program" $words --help 2>&1 || true)
                printf '%s\n' "$sub" | about_of "$words" | escape
                printf '%s\n' "$sub" | options_of | options_to_roff
            done
    else
        echo ".B $name"
        echo ".RI [ options ]"
        help=$("$program" --help 2>&1)
        description
        echo ".SH OPTIONS"
        printf '%s\n' "$help" | options_of | options_to_roff
    fi
    other_sections
    echo ".SH SEE ALSO"
    others=()
    for other in r52config r52cli r52sim; do
        [ "$other" = "$name" ] || others+=("$other")
    done
    echo ".BR ${others[0]} (1),"
    echo ".BR ${others[1]} (1)"
} >"$output.tmp"
mv "$output.tmp" "$output"
