#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Prints, as one deb822 sources file, a deb-src entry for each of the system's enabled Debian
# entries (those whose suite is this release or one of its -updates, -security, ...), at the
# same mirrors with the same keys. A build that needs Debian's source packages reads it
# through apt options of its own, so the system's apt configuration is never changed.
# Usage: deb-src-sources.sh [APT_ETC]   (default /etc/apt; the folder holding sources.list)
set -euo pipefail
etc=${1:-/etc/apt}
release=$(. /etc/os-release && echo "${VERSION_CODENAME:?}")
shopt -s nullglob
one_line=()
[ -f "$etc/sources.list" ] && one_line+=("$etc/sources.list")
one_line+=("$etc"/sources.list.d/*.list)
deb822=("$etc"/sources.list.d/*.sources)

# "deb [option=value ...] URI SUITE COMPONENT..." lines.
((${#one_line[@]} == 0)) || awk -v release="$release" '
  $1 != "deb" { next }
  {
    line = $0; options = ""
    if (match(line, /\[[^]]*\]/)) {
      options = substr(line, RSTART + 1, RLENGTH - 2)
      line = substr(line, 1, RSTART - 1) substr(line, RSTART + RLENGTH)
    }
    n = split(line, word, /[ \t]+/)
    if (n < 4 || (word[3] != release && index(word[3], release "-") != 1)) next
    print "Types: deb-src"
    print "URIs: " word[2]
    print "Suites: " word[3]
    components = word[4]
    for (i = 5; i <= n; i++) if (word[i] != "") components = components " " word[i]
    print "Components: " components
    split(options, option, /[ \t]+/)
    for (i in option)
      if (option[i] ~ /^signed-by=/) print "Signed-By: " substr(option[i], 11)
    print ""
  }' "${one_line[@]}"

# deb822 stanzas: those with a deb type and one of this release's suites, as deb-src.
((${#deb822[@]} == 0)) || for file in "${deb822[@]}"; do
  awk -v release="$release" '
    function flush() {
      if (stanza != "" && binary && ours && enabled) printf "%s\n", stanza
      stanza = ""; binary = 0; ours = 0; enabled = 1
    }
    BEGIN { enabled = 1 }
    /^[ \t]*$/ { flush(); next }
    /^#/ { next }
    /^Types:/ {
      for (i = 2; i <= NF; i++) if ($i == "deb") binary = 1
      stanza = stanza "Types: deb-src\n"; next
    }
    /^Suites:/ {
      for (i = 2; i <= NF; i++) if ($i == release || index($i, release "-") == 1) ours = 1
    }
    /^Enabled:[ \t]*no/ { enabled = 0 }
    { stanza = stanza $0 "\n" }
    END { flush() }' "$file"
done
