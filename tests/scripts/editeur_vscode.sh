#!/bin/bash
# The editor extension (editors/vscode): its package.json is sound JSON that
# names the zorv debugger, the grammar and the language configuration it
# ships; the grammar tokenizes every line of the firmware's source with no
# invalid token.
. "$(dirname "$(readlink -f "$0")")/lib/commun.sh"
racine=$(dirname "$(readlink -f "$0")")/../..
command -v node >/dev/null && command -v npm >/dev/null || { echo "ÉCHEC : node et npm sont nécessaires"; exit 1; }
modules=$("$racine/tests/dap/installe.sh" "$1/..") || { echo "ÉCHEC : installation des paquets npm"; exit 1; }
node - "$racine/editors/vscode" <<'FIN'
const fs = require('fs'), path = require('path'), assert = require('assert');
const dossier = process.argv[2];
const lit = (f) => JSON.parse(fs.readFileSync(path.join(dossier, f), 'utf8'));
const p = lit('package.json');
for (const c of ['name', 'publisher', 'version', 'engines', 'main', 'license']) assert.ok(p[c], c);
const d = p.contributes.debuggers.find((x) => x.type === 'zorv');
assert.ok(d, 'débogueur zorv');
assert.ok(d.configurationAttributes.launch.properties.program, 'launch.program');
assert.ok(d.configurationSnippets.length >= 2, 'extraits de configuration');
for (const g of p.contributes.grammars) lit(g.path);
for (const l of p.contributes.languages) lit(l.configuration);
assert.ok(fs.existsSync(path.join(dossier, p.main)), p.main);
FIN
verifie "package.json de l'extension" $?
NODE_PATH="$modules" node "$racine/tests/dap/grammaire.js" "$racine"
verifie "grammaire sur les sources du firmware" $?
exit $echec
