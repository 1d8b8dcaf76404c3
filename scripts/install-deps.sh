#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests use.
# Quick when everything is present: apt-get runs only for what is missing.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build ccache pkg-config python3 git
    # Qt and coroutines
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-websockets-dev qt6-httpserver-dev
    qt6-tools-dev qt6-l10n-tools libqt6svg6 qcoro-qt6-dev
    # crypto, text, archives, storage
    libssl-dev libsodium-dev libargon2-dev libzxcvbn-dev libicu-dev libzip-dev
    libmd4c-dev libsqlite3-dev liblmdb-dev libflatbuffers-dev flatbuffers-compiler libpam0g-dev
    # key files interop (ssh-keygen, puttygen) in tests; Secret Service client for the storage key
    openssh-client putty-tools libsecret-1-dev
    # ZIP archives read back in tests; sources of the passphrase word lists (tools/wordlists/)
    p7zip-full diceware wfrench wngerman
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
    # running the program without a display
    xvfb xauth fonts-open-sans
    # registering the program as the handler of its links
    xdg-utils
    # theme fonts: monospace fallback for secrets, the icon font the glyph registry draws with, card brands
    fonts-dejavu-core fonts-material-design-icons-iconfont fonts-font-awesome
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
