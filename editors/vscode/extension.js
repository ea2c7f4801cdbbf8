// Starts tovix-lsp for Tovix scripts and hands it the settings of the "tovix" section.
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function options() {
  const c = vscode.workspace.getConfiguration('tovix');
  const result = { prettyPrintMode: c.get('prettyPrintMode'), codePage: c.get('codePage') };
  if (c.get('language')) result.language = c.get('language');
  return result;
}

function activate(context) {
  const command = vscode.workspace.getConfiguration('tovix').get('serverPath') || 'tovix-lsp';
  client = new LanguageClient(
    'tovix', 'Tovix Script', { command, args: [] },
    {
      documentSelector: [{ language: 'tovix' }],
      initializationOptions: options(),
      synchronize: { configurationSection: 'tovix' },
    });
  context.subscriptions.push(vscode.workspace.onDidChangeConfiguration((e) => {
    if (e.affectsConfiguration('tovix') && client)
      client.sendNotification('workspace/didChangeConfiguration', { settings: { tovix: options() } });
  }));
  client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
