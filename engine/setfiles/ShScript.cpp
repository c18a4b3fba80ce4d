#include "ShScript.h"

#include "SysUtils.h"

namespace parvex {

namespace {

const char* const kHead = R"(#!/bin/sh
# Joins the slices listed below, in this order, into the file they were cut from. Run it
# from any folder: it works in its own. It never replaces an existing file, and when the
# checksum file is beside it, it checks the slices before the join and the result after it.
)";

// Everything after the names. Names reach commands only as quoted expansions, after "--"
// or in redirections, so none is ever read as code or as an option.
const char* const kBody = R"(
LC_ALL=C
export LC_ALL
unset CDPATH

fail() {
	printf '%s\n' "$1" >&2
	exit 1
}

exists() {
	[ -e "$1" ] || [ -L "$1" ]
}

refuse_existing() {
	if exists "$target"; then
		printf '%s\n' "File already exists, can't concatenate slices!" >&2
		exit 1
	fi
}

nl='
'
cr=$(printf '\r')

# Sets n to the name as sha256sum writes it in its file.
checksum_name() {
	case $1 in
	*\\* | *"$nl"* | *"$cr"*) ;;
	*)
		n=$1
		return
		;;
	esac
	n= rest=$1
	while [ -n "$rest" ]; do
		c=${rest%"${rest#?}"}
		rest=${rest#?}
		case $c in
		\\) n="$n\\\\" ;;
		"$nl") n="$n\\n" ;;
		"$cr") n="$n\\r" ;;
		*) n="$n$c" ;;
		esac
	done
}

# Checks file $1 against the next line of the checksum file, which must name $2.
check() {
	IFS= read -r line <&3 || fail "$sums does not list $2."
	case $line in
	\\*) line=${line#?} ;;
	esac
	checksum_name "$2"
	[ "${line#*"  "}" = "$n" ] || fail "$sums does not list $2 in its place."
	sum=$($tool <"$1") || fail "Unable to read $1."
	sum=${sum%%[!0-9a-f]*}
	[ "${line%%"  "*}" = "$sum" ]
}

case $0 in
*/*) cd -- "${0%/*}/" || fail "Unable to change to the folder of $0." ;;
esac

[ "$#" -eq "$count" ] || fail "This script lists $# slices instead of $count."
refuse_existing
for part do
	[ -f "$part" ] || fail "Missing slice: $part"
done

tool=
if [ -n "$sums" ] && [ -f "$sums" ]; then
	if command -v sha256sum >/dev/null 2>&1; then
		tool=sha256sum
	elif command -v shasum >/dev/null 2>&1; then
		tool='shasum -a 256'
	else
		printf '%s\n' "Neither sha256sum nor shasum was found: the slices are not checked." >&2
	fi
fi
if [ -n "$tool" ]; then
	exec 3<"$sums" || fail "Unable to read $sums."
	for part do
		check "$part" "$part" || fail "Slice damaged: $part"
	done
fi

tmp=
trap '[ -z "$tmp" ] || rm -f -- "$tmp"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
i=0
until (set -C && : >".join-$$-$i.tmp") 2>/dev/null; do
	i=$((i + 1))
	[ "$i" -lt 100 ] || fail "Unable to create a temporary file in this folder."
done
tmp=.join-$$-$i.tmp
cat -- "$@" >"$tmp" || fail "Unable to join the slices."
if [ -n "$tool" ]; then
	check "$tmp" "$target" || fail "The joined file does not match its checksum."
fi

# A hard link never replaces a file that appeared meanwhile; where the file system has no
# links, the rename follows one more look.
if ln -- "$tmp" "$target" 2>/dev/null; then
	rm -f -- "$tmp"
else
	refuse_existing
	mv -f -- "$tmp" "$target" || fail "Unable to rename the joined file to $target."
fi
tmp=
printf 'Joined %s slices into %s\n' "$count" "$target"
exit 0
)";

} // namespace

std::string JoinScriptPath(const std::string& batchPath) {
    return ChangeFileExt(batchPath, ".sh");
}

std::string QuoteForSh(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string JoinScriptText(const std::string& targetName,
                           const std::vector<std::string>& sliceNames,
                           const std::string& checksumName) {
    std::string text = kHead;
    text += "target=" + QuoteForSh(targetName) + "\n";
    text += "sums=" + QuoteForSh(checksumName) + "\n";
    text += "count=" + std::to_string(sliceNames.size()) + "\n";
    text += "set --";
    for (const std::string& name : sliceNames)
        text += " \\\n\t" + QuoteForSh(name);
    text += "\n";
    return text + kBody;
}

} // namespace parvex
