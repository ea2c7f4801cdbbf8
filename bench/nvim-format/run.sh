#!/usr/bin/env bash
# Formatting a generated script of about 5 MB in Neovim (nvim --headless) through the real
# tovix-lsp, with the README's Neovim lines (init.lua): the time of the request and of applying
# its edits. Also shows that two scripts of one folder share one server.
#   bench/nvim-format/run.sh [BYTES] [TOVIX_LSP]     (default 5000000, build/bin/tovix-lsp)
# Two scripts: the generated one (formatting changes a line here and there) and the same
# without indentation (formatting changes most lines). TOVIX_FORMAT_ONCE=1 skips formatting
# a second time (which waits for the server to take in the client's changes).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bytes=${1:-5000000}
server=${2:-$root/build/bin/tovix-lsp}
command -v nvim >/dev/null || { echo "run.sh: nvim is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/tovix-scripts"
ln -s "$server" "$work/bin/tovix-lsp"
export PATH="$work/bin:$PATH" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
       XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache"
nvim --version | head -1
for layout in indented flush-left; do
  flag=()
  [ "$layout" = flush-left ] && flag=(--flush-left)
  "$root/build/bin/write_bench_script" "$bytes" "$work/tovix-scripts/$layout.txt" "${flag[@]}"
  time nvim --headless -n -u "$here/init.lua" -c "luafile $here/format.lua" \
    "$work/tovix-scripts/$layout.txt"
done

# One server for the scripts of one folder, another for a second folder.
printf 'Screen SAPMF02K.0100\r\nSet V[a] "1"\r\n' >"$work/tovix-scripts/a.txt"
cp "$work/tovix-scripts/a.txt" "$work/tovix-scripts/b.txt"
mkdir -p "$work/other/tovix-scripts"
cp "$work/tovix-scripts/a.txt" "$work/other/tovix-scripts/c.txt"
time nvim --headless -n -u "$here/init.lua" \
  -c "edit $work/tovix-scripts/b.txt" -c "edit $work/other/tovix-scripts/c.txt" \
  -c "lua vim.wait(5000, function() return #vim.lsp.get_active_clients() >= 2 end)" \
  -c "lua io.stdout:write(#vim.lsp.get_active_clients() .. ' servers for 3 scripts in 2 folders\n')" \
  -c "qall!" "$work/tovix-scripts/a.txt"
