# Sourced by run.sh and test.sh: installs the Debian packages the build needs.
qar_packages=(cmake ninja-build g++ pkg-config ccache qt6-base-dev libsqlite3-dev libgtest-dev libgmock-dev
              libbenchmark-dev fonts-dejavu-core poppler-utils)
# The fonts of an ordinary desktop, so the tests run among them as on a user's machine: the program draws
# with the fonts it ships, and no picture may change because these are there.
qar_packages+=(fonts-urw-base35 fonts-liberation fonts-noto-core)

qar_ensure_packages() {
    local missing=() p
    for p in "${qar_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq && apt-get install -y -qq "${missing[@]}" >/dev/null || {
            echo "apt-get could not install: ${missing[*]}" >&2
            return 1
        }
    else
        echo "Please install these Debian packages first (as root):" >&2
        echo "  apt-get install ${missing[*]}" >&2
        return 1
    fi
}
