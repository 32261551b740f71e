// The debug adapter of a session: `zorv dap` on its standard input and
// output for launch, the window's socket (emulzorv --dap-port) for attach.
'use strict';
const vscode = require('vscode');

function activate(context) {
    context.subscriptions.push(vscode.debug.registerDebugAdapterDescriptorFactory('zorv', {
        createDebugAdapterDescriptor(session) {
            const c = session.configuration;
            if (c.request === 'attach') return new vscode.DebugAdapterServer(Number(c.port || 4711), '127.0.0.1');
            const zorv = vscode.workspace.getConfiguration('emulzorv').get('zorv') || 'zorv';
            return new vscode.DebugAdapterExecutable(zorv, ['dap']);
        },
    }));
}

function deactivate() {}

module.exports = { activate, deactivate };
