// One debugging session through the protocol's own test client, against
// `zorv dap` (standard input and output) or `emulzorv --dap-port N` (a
// socket): a program with an INCLUDE, a breakpoint in the included file,
// steps over a CALL and out of a routine, registers read and set, memory
// read and written, the disassembly around PC, a console command, a data
// breakpoint, going back, and the run to the end.
//
//   node session.js ZORV            the server is `ZORV dap`
//   node session.js --port N        the server listens on 127.0.0.1:N
//   add --trace FILE to keep the messages of the session
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { DebugClient } = require('@vscode/debugadapter-testsupport');

const args = process.argv.slice(2);
const option = (nom) => { const i = args.indexOf(nom); return i >= 0 ? args[i + 1] : undefined; };
const port = option('--port') ? Number(option('--port')) : undefined;
const trace = option('--trace');
const zorv = port === undefined ? args[0] : 'inutile';
const attente = 20000;

const dossier = fs.mkdtempSync(path.join(os.tmpdir(), 'zorv-dap-session-'));
const prog = path.join(dossier, 'prog.asm');
const sous = path.join(dossier, 'sous.inc');
fs.writeFileSync(prog, [
    '        ORG 4000H',          // 1
    'DEBUT:  LXI SP,5000H',       // 2
    '        MVI A,5',            // 3
    '        CALL DOUBLE',        // 4
    '        STA VALEUR',         // 5
    '        HLT',                // 6
    '        INCLUDE sous.inc',   // 7
    'VALEUR: DB 0',               // 8
    '        END DEBUT', ''].join('\n'));
fs.writeFileSync(sous, [
    '; les sous-routines',        // 1
    'DOUBLE: CALL AJOUTE',        // 2
    '        NOP',                // 3
    '        RET',                // 4
    'AJOUTE: ADD A',              // 5
    '        RET', ''].join('\n')); // 6

const journal = [];
const dc = new DebugClient(zorv, 'dap', 'zorv', {}, true);
dc.defaultTimeout = attente;

function note(quoi, message) {
    if (!trace) return;
    const m = { ...message };
    journal.push(quoi + ' ' + JSON.stringify(m));
}

async function arret(promesse, raison) {
    const [e] = await Promise.all([dc.waitForEvent('stopped', attente), promesse]);
    assert.strictEqual(e.body.reason, raison, 'arrêt : ' + JSON.stringify(e.body));
    return e;
}

async function pc() {
    const r = await dc.stackTraceRequest({ threadId: 1 });
    return r.body.stackFrames[0];
}

async function variable(ref, nom) {
    const r = await dc.variablesRequest({ variablesReference: ref });
    const v = r.body.variables.find((x) => x.name === nom);
    assert.ok(v, nom + ' parmi ' + JSON.stringify(r.body.variables));
    return v;
}

// A second client while the first is there: closed at once.
function secondRefuse() {
    const net = require('net');
    return new Promise((resolve, reject) => {
        const s = net.createConnection(port, '127.0.0.1');
        const delai = setTimeout(() => { s.destroy(); reject(new Error('second client gardé')); }, 5000);
        s.on('close', () => { clearTimeout(delai); resolve(); });
        s.on('error', () => {});
        s.on('data', () => {});
    });
}

async function session() {
    await dc.start(port);
    if (trace) {
        const envoi = dc.send.bind(dc);
        dc.send = (commande, a) => { note('→', { command: commande, arguments: a }); return envoi(commande, a).then((r) => { note('←', r); return r; }); };
        for (const e of ['stopped', 'output', 'initialized', 'terminated', 'exited', 'continued', 'capabilities'])
            dc.on(e, (m) => note('⇐', m));
    }
    const init = await dc.initializeRequest({ adapterID: 'zorv', linesStartAt1: true, columnsStartAt1: true });
    for (const c of ['supportsConfigurationDoneRequest', 'supportsDataBreakpoints', 'supportsDisassembleRequest',
                     'supportsReadMemoryRequest', 'supportsWriteMemoryRequest', 'supportsSetVariable'])
        assert.ok(init.body[c], c);
    const [, lance] = await Promise.all([dc.waitForEvent('initialized', attente),
                                         dc.launchRequest({ program: prog, stopOnEntry: true })]);
    assert.ok(lance.success);
    if (port !== undefined) await secondRefuse();

    // A breakpoint on the comment of the included file goes to its first code line.
    const pa = await dc.setBreakpointsRequest({ source: { path: sous }, breakpoints: [{ line: 1 }] });
    assert.strictEqual(pa.body.breakpoints[0].verified, true);
    assert.strictEqual(pa.body.breakpoints[0].line, 2);
    await dc.setExceptionBreakpointsRequest({ filters: [] });
    await arret(dc.configurationDoneRequest(), 'entry');
    assert.strictEqual((await pc()).line, 2);

    await arret(dc.continueRequest({ threadId: 1 }), 'breakpoint');
    let cadre = await pc();
    assert.strictEqual(cadre.source.path, sous);
    assert.strictEqual(cadre.line, 2);
    const pile = await dc.stackTraceRequest({ threadId: 1 });
    assert.strictEqual(pile.body.stackFrames[1].line, 4, 'l\'appelant : ' + JSON.stringify(pile.body));

    // Over the CALL, then out of the routine.
    await dc.setBreakpointsRequest({ source: { path: sous }, breakpoints: [] });
    await arret(dc.nextRequest({ threadId: 1 }), 'step');
    assert.strictEqual((await pc()).line, 3);
    await arret(dc.stepOutRequest({ threadId: 1 }), 'step');
    cadre = await pc();
    assert.strictEqual(cadre.source.path, prog);
    assert.strictEqual(cadre.line, 5);

    // Registers and flags.
    const portees = await dc.scopesRequest({ frameId: cadre.id });
    const registres = portees.body.scopes.find((s) => s.name === 'Registres').variablesReference;
    assert.strictEqual((await variable(registres, 'A')).value, '0AH');
    const change = await dc.setVariableRequest({ variablesReference: registres, name: 'A', value: '7' });
    assert.strictEqual(change.body.value, '07H');
    assert.strictEqual((await variable(registres, 'A')).value, '07H');

    // Memory, in base64.
    const valeur = await dc.evaluateRequest({ expression: 'VALEUR', context: 'hover' });
    const adresse = '0x' + valeur.body.result.replace(/H$/, '');
    await dc.customRequest('writeMemory', { memoryReference: adresse, data: Buffer.from([0x12, 0x34]).toString('base64') });
    const lu = await dc.customRequest('readMemory', { memoryReference: adresse, count: 2 });
    assert.deepStrictEqual([...Buffer.from(lu.body.data, 'base64')], [0x12, 0x34]);

    // The disassembly around PC, with the symbols.
    const dasm = await dc.disassembleRequest({ memoryReference: cadre.instructionPointerReference,
                                               instructionOffset: -2, instructionCount: 5, resolveSymbols: true });
    const instr = dasm.body.instructions;
    assert.strictEqual(instr.length, 5);
    assert.strictEqual(instr[2].address, cadre.instructionPointerReference);
    assert.ok(/STA\s+VALEUR/.test(instr[2].instruction), JSON.stringify(instr[2]));
    assert.ok(/CALL\s+DOUBLE/.test(instr[1].instruction), JSON.stringify(instr[1]));

    // A command of the console.
    const reg = await dc.evaluateRequest({ expression: 'reg', context: 'repl' });
    assert.ok(reg.body.result.includes('A=07'), reg.body.result);

    // A data breakpoint on VALEUR: the STA stops on it.
    const info = await dc.dataBreakpointInfoRequest({ name: 'VALEUR' });
    assert.ok(info.body.dataId);
    const surv = await dc.setDataBreakpointsRequest({ breakpoints: [{ dataId: info.body.dataId, accessType: 'write' }] });
    assert.strictEqual(surv.body.breakpoints[0].verified, true);
    const e = await arret(dc.continueRequest({ threadId: 1 }), 'data breakpoint');
    assert.ok(/écriture/.test(e.body.description), e.body.description);
    const apres = [...Buffer.from((await dc.customRequest('readMemory', { memoryReference: adresse, count: 1 })).body.data, 'base64')];
    assert.deepStrictEqual(apres, [0x07]);

    // Back one step when the history is on.
    if (init.body.supportsStepBack) {
        await arret(dc.stepBackRequest({ threadId: 1 }), 'step');
        assert.strictEqual((await pc()).line, 5);
        await arret(dc.nextRequest({ threadId: 1 }), 'step');
    }
    await dc.setDataBreakpointsRequest({ breakpoints: [] });

    // To the end: HLT, then terminated.
    const halte = await arret(dc.continueRequest({ threadId: 1 }), 'exception');
    assert.ok(/HLT/.test(halte.body.description));
    await Promise.all([dc.waitForEvent('terminated', attente), dc.continueRequest({ threadId: 1 })]);
    await dc.disconnectRequest({});
}

// A run that ends without reaching the end of the session is a failure.
process.exitCode = 1;
const arreteClient = () => Promise.race([dc.stop().catch(() => {}), new Promise((r) => setTimeout(r, 2000))]);
// After disconnect the server closes its end (zorv dap exits, the window
// closes the socket): the client is not stopped again, whose reset of a
// closed socket would only race with that.
session().then(() => {
    if (trace) fs.writeFileSync(trace, journal.join('\n') + '\n');
    fs.rmSync(dossier, { recursive: true, force: true });
    fs.writeSync(1, 'session DAP : tout est passé\n');
    process.exit(0);
}, async (erreur) => {
    fs.writeSync(2, 'session DAP : ' + (erreur && erreur.stack || erreur) + '\n');
    await arreteClient();
    fs.rmSync(dossier, { recursive: true, force: true });
    process.exit(1);
});
