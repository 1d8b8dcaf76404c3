#!/usr/bin/env bash
# Rebuilds the passphrase word lists in resources/wordlists/ from Debian packages
# (diceware, wfrench, wngerman): plain lower-case ASCII words only, one per line, sorted, no duplicates.
# Run by hand when a list should change; the build uses the committed files.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=resources/wordlists
eff=/usr/lib/python3/dist-packages/diceware/wordlists/wordlist_en_eff.txt
export LC_ALL=C
cut -f2 "$eff" | grep -E '^[a-z]+$' | sort -u > "$out/password_wordlist_en.txt"
grep -E '^[a-z]{4,8}$' /usr/share/dict/french | sort -u > "$out/password_wordlist_fr.txt"
grep -E '^[a-z]{4,8}$' /usr/share/dict/ngerman | sort -u > "$out/password_wordlist_de.txt"
wc -l "$out"/password_wordlist_*.txt
