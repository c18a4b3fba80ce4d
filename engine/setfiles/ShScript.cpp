/*
 * Writes a shell script as one string: a fixed head, a few generated lines that carry the names,
 * and a fixed body that does the work. The generated lines set target, sums and count and load the
 * slice names as positional parameters, and the body reads its input from nowhere else. Each name
 * goes through QuoteForSh on its way in. When run, the body moves to its own folder, compares the
 * slice count, checks the slices if it can, joins them into a temporary file, checks that too, and
 * only then gives it the target name.
 */
#include "ShScript.h"

#include "SysUtils.h"

namespace parvex {

namespace {

// The raw string opens directly with "#!", because the system honours that mark only in the first
// two bytes of a file. It ends with a line feed, so that the "target=" appended next starts a line
// of its own, which is where ReadShellTarget looks for it.
const char* const kHead = R"(#!/bin/sh
# Joins the slices listed below, in this order, into the file they were cut from. Run it
# from any folder: it works in its own. It never replaces an existing file, and when the
# checksum file is beside it, it checks the slices before the join and the result after it.
)";

// Everything after the names. Names reach commands only as quoted expansions, after "--"
// or in redirections, so none is ever read as code or as an option.
const char* const kBody = R"(
# zsh runs a script by its own rules unless told otherwise.
if [ -n "${ZSH_VERSION-}" ]; then
	emulate sh
fi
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
tab='	'

# Patterns here are either quoted whole or not at all: posh takes a pattern that is quoted
# in part, as in ${v%%"  "*}, for the literal text.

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

skip_blanks() {
	while :; do
		case $l in
		" "* | "$tab"*) l=${l#?} ;;
		*) return 0 ;;
		esac
	done
}

# Sets digest to $1 in lower case when it is 64 hexadecimal digits.
take_digest() {
	digest=$1
	case $digest in
	*[!0-9a-fA-F]*) return 1 ;;
	esac
	[ "${#digest}" -eq 64 ] || return 1
	case $digest in
	*[A-F]*) digest=$(printf '%s\n' "$digest" | tr ABCDEF abcdef) ;;
	esac
}

# "SHA256 (NAME) = DIGEST", as sha256sum --tag writes it; the name ends at the last ')'.
parse_tag() {
	l=${l#SHA256}
	l=${l# }
	l=${l#?}
	case $l in
	*\)*) ;;
	*) return 1 ;;
	esac
	name=${l%\)*}
	l=${l##*\)}
	skip_blanks
	case $l in
	=*) l=${l#?} ;;
	*) return 1 ;;
	esac
	skip_blanks
	take_digest "$l"
}

# "DIGEST  NAME" or "DIGEST *NAME", or "DIGEST NAME" with one blank; as in sha256sum, a
# file holds lines of one kind or the other, so that a name beginning with a space or '*'
# cannot be read two ways.
parse_plain() {
	rest=${l#????????????????????????????????????????????????????????????????}
	take_digest "${l%"$rest"}" || return 1
	case $rest in
	" "?* | "$tab"?*) rest=${rest#?} ;;
	*) return 1 ;;
	esac
	case $rest in
	" "?* | "*"?*) one= ;;
	*) one=1 ;;
	esac
	if [ -n "$one" ]; then
		[ "$layout" != mark ] || return 1
		layout=one
	elif [ "$layout" != one ]; then
		layout=mark
		rest=${rest#?}
	fi
	name=$rest
}

# Sets digest, name and esc (the name is written escaped) from the next checksum line,
# read as sha256sum -c reads it: blanks before it, CR LF line ends, empty lines and lines
# beginning with '#' are fine.
read_entry() {
	while :; do
		line=
		IFS= read -r line <&3 || [ -n "$line" ] || return 1
		lineno=$((lineno + 1))
		case $line in
		"#"*) continue ;;
		esac
		line=${line%"$cr"}
		[ -n "$line" ] || continue
		l=$line
		skip_blanks
		esc=
		case $l in
		\\*)
			esc=1
			l=${l#?}
			;;
		esac
		case $l in
		"SHA256 ("* | "SHA256("*) parse_tag ;;
		*) parse_plain ;;
		esac || {
			[ -z "$quick" ] || return 1
			fail "$sums is damaged: line $lineno is not a checksum line."
		}
		return 0
	done
}

# A function, not a command in a variable: zsh would take "shasum -a 256" for one word.
hash_file() {
	if [ "$tool" = shasum ]; then
		shasum -a 256
	else
		sha256sum
	fi
}

# The whole list of slices in one run of the hash tool. A status of 0 means every slice
# matched; anything else, including a tool that reads the list otherwise, sends the caller
# to the check one slice at a time, which says what is wrong.
check_list() {
	if [ "$tool" = shasum ]; then
		shasum -a 256 -c --status --strict
	else
		sha256sum -c --status --strict
	fi
}

# Checks every slice at once against the lines of the checksum file that name them, which
# must stand in the slices' order; returns 1, having said nothing, on anything else.
check_all() {
	quick=1
	list=
	for part do
		read_entry || return 1
		if [ -n "$esc" ]; then
			checksum_name "$part"
		else
			n=$part
		fi
		[ "$name" = "$n" ] || return 1
		# "./" keeps a name from being read as standard input or an option.
		case $part in
		/*) p=$part ;;
		*) p=./$part ;;
		esac
		checksum_name "$p"
		if [ "$n" = "$p" ]; then
			list="$list$digest  $p$nl"
		else
			list="$list\\$digest  $n$nl"
		fi
	done
	quick=
	{ printf '%s' "$list" | check_list; } 2>/dev/null
}

# Checks file $1 against the next line of the checksum file, which must name $2.
check() {
	read_entry || fail "$sums does not list $2."
	if [ -n "$esc" ]; then
		checksum_name "$2"
	else
		n=$2
	fi
	[ "$name" = "$n" ] || fail "$sums does not list $2 in its place."
	sum=$(hash_file <"$1") || fail "Unable to read $1."
	sum=${sum%%[!0-9a-f]*}
	[ "$digest" = "$sum" ]
}

# Run through a symbolic link, the script works beside the file the link leads to.
self=$0
hops=0
while [ -L "$self" ]; do
	command -v readlink >/dev/null 2>&1 ||
		fail "$0 is a symbolic link and readlink is missing: run the script in the folder of its slices."
	hops=$((hops + 1))
	[ "$hops" -le 40 ] || fail "Too many symbolic links: $0"
	link=$(readlink -- "$self" && echo x) || fail "Unable to read the symbolic link $self."
	link=${link%"${nl}x"}
	case $link in
	/*) self=$link ;;
	*)
		case $self in
		*/*) self=${self%/*}/$link ;;
		*) self=$link ;;
		esac
		;;
	esac
done
case $self in
*/*) cd -- "${self%/*}/" || fail "Unable to change to the folder of $self." ;;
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
		tool=shasum
	else
		printf '%s\n' "Neither sha256sum nor shasum was found: the slices are not checked." >&2
	fi
fi
if [ -n "$tool" ]; then
	exec 3<"$sums" || fail "Unable to read $sums."
	lineno=0
	layout=
	quick=
	if ! check_all "$@"; then
		quick=
		exec 3<"$sums" || fail "Unable to read $sums."
		lineno=0
		layout=
		for part do
			check "$part" "$part" || fail "Slice damaged: $part"
		done
	fi
fi

tmp=
# mksh would exit with the status of the trap's last command.
trap 'st=$?; [ -z "$tmp" ] || rm -f -- "$tmp"; exit "$st"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
# The name can be foreseen, so whatever stands there already is left alone; and since
# some shells' noclobber opens a FIFO or a device it finds, only an empty regular file
# is written into.
i=0
while exists ".join-$$-$i.tmp" || ! (set -C && : >".join-$$-$i.tmp") 2>/dev/null; do
	i=$((i + 1))
	[ "$i" -lt 100 ] || fail "Unable to create a temporary file in this folder."
done
if [ ! -f ".join-$$-$i.tmp" ] || [ -L ".join-$$-$i.tmp" ] || [ -s ".join-$$-$i.tmp" ]; then
	fail "The temporary file .join-$$-$i.tmp was replaced: nothing was joined."
fi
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
    // Only the extension differs from the batch file's path, so the script lies in the folder that
    // its body later changes to and looks for the slices in.
    return ChangeFileExt(batchPath, ".sh");
}

// An empty text gives '' and so still counts as a value or a word of its own. ReadShellTarget
// undoes this quoting, so the two must change together.
std::string QuoteForSh(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        // Between single quotes sh knows no escape character, so the quote has to be closed, a
        // literal ' added as \' and a new quote opened: it's becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// The order of sliceNames counts twice: cat joins the slices in it, and the body reads the
// checksum file forward in step with it, one entry for each slice and then one for the target. A
// checksum file in another order makes the script stop with a message.
std::string JoinScriptText(const std::string& targetName,
                           const std::vector<std::string>& sliceNames,
                           const std::string& checksumName) {
    std::string text = kHead;
    // No blank may stand around '=', for sh would then take "target" for a command.
    // ReadShellTarget also needs the opening quote right after '=' and a line feed or the end of
    // the text right after the closing one.
    text += "target=" + QuoteForSh(targetName) + "\n";
    // With an empty name the body leaves its tool variable empty, and that one variable decides
    // both checks, so neither the slices nor the result are compared with anything.
    text += "sums=" + QuoteForSh(checksumName) + "\n";
    // The body compares this with $# before it touches a slice, so a list that lost or gained a
    // name by later editing stops the script instead of giving a file of the wrong length.
    text += "count=" + std::to_string(sliceNames.size()) + "\n";
    // As positional parameters the names reach loops and commands through "$@", which keeps each
    // one a single word even with spaces or line feeds in it. The "--" keeps a first name such as
    // -e from being read as an option of set.
    text += "set --";
    // The backslash and line feed come before each name, not after it, so the last name leaves no
    // open continuation. For a.001 and a.002 the command takes three lines, the first being "set
    // -- \" and the last 'a.002' alone after a tab.
    for (const std::string& name : sliceNames)
        text += " \\\n\t" + QuoteForSh(name);
    text += "\n";
    // The body comes last because it uses the values above as it runs. Its checks share descriptor
    // 3 on the checksum file: once check_all has matched every slice, the next entry read is the
    // target's. If check_all fails, it has already used up some lines, so the file is opened again
    // and lineno and layout are reset before the slices are checked one by one.
    return text + kBody;
}

} // namespace parvex
