#!/usr/bin/env bash
# Installs the Debian packages that are missing: always what building and running Vumo Office
# needs; with --test also the programs the tests and benchmarks run against.
# Usage: scripts/deps.sh [--test]
set -euo pipefail
pkgs=(
    # Building (ccache and mold only make rebuilds and links faster).
    build-essential cmake ninja-build pkg-config ccache mold
    qt6-base-dev qt6-serialport-dev libsqlite3-dev libgl1-mesa-dev libxkbcommon-dev
    libzip-dev libgmime-3.0-dev libxml2-dev libhunspell-dev
    # Running: the store's SQL driver, the fonts documents name, certificates to verify
    # mail servers with.
    libqt6sql6-sqlite fonts-dejavu-core fonts-liberation ca-certificates
    # Opening webmarks in the desktop's browser.
    xdg-utils
    # PGP: encryption, signatures and keys are GnuPG's.
    gnupg
    # Spelling: the checker and the dictionaries of the eight interface languages.
    hunspell hunspell-nl hunspell-en-us hunspell-fr hunspell-de-de hunspell-it hunspell-no
    hunspell-es hunspell-sv
)
test_pkgs=(
    # Mail servers on loopback, started by the tests, and their throw-away certificates.
    dovecot-pop3d python3-aiosmtpd openssl
    # Reference tools the tests compare with: Info-ZIP, pdftotext for printed pages, ss for
    # the connection list.
    zip unzip poppler-utils iproute2
    # pandoc reads back the RTF that Vumo Words writes.
    pandoc
    # A private CUPS server with a print queue, started by the printing tests.
    cups-daemon cups-client
    # Benchmarks: fetchmail as the download peer, a display for the window benchmarks.
    fetchmail xvfb xauth
)
case "${1:-}" in
"") ;;
--test) pkgs+=("${test_pkgs[@]}") ;;
*)
    echo "usage: $0 [--test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "Not root and no sudo: as root, run apt-get install ${missing[*]}" >&2
        exit 1
    fi
    sudo="sudo"
fi
$sudo apt-get update -q
# The mail and print servers are only test peers, started by the tests themselves: keep the
# packages from starting system services while they install.
policy=/usr/sbin/policy-rc.d
if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
    $sudo chmod 755 "$policy"
    trap '$sudo rm -f "$policy"' EXIT
fi
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
