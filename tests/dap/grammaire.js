// The editor extension's grammar against the project's own assembler
// sources: every line of firmware/*.asm tokenizes with no token in an
// "invalid" scope, and a few lines get the scopes they must (so that the
// check itself can fail: a misspelt mnemonic is flagged).
//
//   node grammaire.js RACINE
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const oniguruma = require('vscode-oniguruma');
const textmate = require('vscode-textmate');

const racine = process.argv[2];
const fichierGrammaire = path.join(racine, 'editors/vscode/syntaxes/zorv-asm.tmLanguage.json');

async function grammaire() {
    const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm')).buffer;
    await oniguruma.loadWASM(wasm);
    const registre = new textmate.Registry({
        onigLib: Promise.resolve({
            createOnigScanner: (motifs) => new oniguruma.OnigScanner(motifs),
            createOnigString: (s) => new oniguruma.OnigString(s),
        }),
        loadGrammar: async (nom) => nom === 'source.asm.zorv'
            ? textmate.parseRawGrammar(fs.readFileSync(fichierGrammaire, 'utf8'), fichierGrammaire) : null,
    });
    return registre.loadGrammar('source.asm.zorv');
}

function jetons(g, ligne) {
    return g.tokenizeLine(ligne, textmate.INITIAL).tokens.map((t) => ({
        texte: ligne.substring(t.startIndex, t.endIndex), portees: t.scopes.join(' '),
    }));
}

function portee(g, ligne, texte) {
    const t = jetons(g, ligne).find((j) => j.texte === texte);
    assert.ok(t, '« ' + texte + ' » dans « ' + ligne + ' »');
    return t.portees;
}

// Only the end of the check says it passed.
process.exitCode = 1;
grammaire().then((g) => {
    const cas = [
        ['DEBUT:  LXI SP,3000H ; pile', 'DEBUT', 'entity.name.label'],
        ['DEBUT:  LXI SP,3000H ; pile', 'LXI', 'keyword.mnemonic'],
        ['DEBUT:  LXI SP,3000H ; pile', '3000H', 'constant.numeric.hex'],
        ['DEBUT:  LXI SP,3000H ; pile', '; pile', 'comment.line'],
        ['NOM     EQU 1010B', 'NOM', 'entity.name.label'],
        ['NOM     EQU 1010B', 'EQU', 'keyword.control.directive'],
        ['        INCLUDE sous.inc', 'sous.inc', 'string.unquoted.filename'],
        ["        DB 'Bonjour', 0", "'Bonjour'", 'string.quoted.single'],
        ['        MOVE A,B', 'MOVE', 'invalid.illegal'],
    ];
    for (const [ligne, texte, attendu] of cas)
        assert.ok(portee(g, ligne, texte).includes(attendu), ligne + ' : ' + texte + ' → ' + portee(g, ligne, texte));
    const dossier = path.join(racine, 'firmware');
    const sources = fs.readdirSync(dossier).filter((f) => /\.(asm|inc)$/i.test(f));
    assert.ok(sources.length > 0, 'aucun source dans firmware/');
    let lignes = 0;
    const fautes = [];
    for (const f of sources) {
        fs.readFileSync(path.join(dossier, f), 'utf8').split(/\r?\n/).forEach((ligne, i) => {
            ++lignes;
            for (const j of jetons(g, ligne))
                if (j.portees.includes('invalid')) fautes.push(f + ':' + (i + 1) + ' « ' + j.texte + ' » ' + j.portees);
        });
    }
    assert.deepStrictEqual(fautes, [], fautes.slice(0, 20).join('\n'));
    fs.writeSync(1, 'grammaire : ' + lignes + ' lignes de ' + sources.join(', ') + ' sans jeton invalide\n');
    process.exitCode = 0;
}).catch((e) => {
    fs.writeSync(2, 'grammaire : ' + (e && e.message || e) + '\n');
    process.exit(1);
});
