#!/bin/bash
# The protocol's test client from npm, into the build folder's npm-dap/
# (never globally), from the lock file committed beside this script; done
# again only when the lock file changes. Sessions running side by side wait
# for one another. Prints the node_modules folder.
set -eu
ici=$(dirname "$(readlink -f "$0")")
dossier="$(readlink -f "$1")/npm-dap"
mkdir -p "$dossier"
exec 9>"$dossier/.verrou"
flock 9
if ! cmp -s "$ici/package-lock.json" "$dossier/package-lock.json" || [ ! -d "$dossier/node_modules/@vscode/debugadapter-testsupport" ]; then
    cp "$ici/package.json" "$ici/package-lock.json" "$dossier/"
    (cd "$dossier" && npm ci --no-audit --no-fund --loglevel=error >&2)
fi
echo "$dossier/node_modules"
