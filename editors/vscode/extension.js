// Starts tovix-lsp for Tovix scripts and hands it the settings of the "tovix" section. The
// program is found on the PATH or through tovix.serverPath; a change of that setting starts
// the server again.
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');
const { findServer } = require('./serverPath');

let client;

function options() {
  const c = vscode.workspace.getConfiguration('tovix');
  const result = { prettyPrintMode: c.get('prettyPrintMode'), codePage: c.get('codePage') };
  if (c.get('language')) result.language = c.get('language');
  return result;
}

async function start() {
  const setting = vscode.workspace.getConfiguration('tovix').get('serverPath');
  const folder = vscode.workspace.workspaceFolders?.[0]?.uri.fsPath;
  const command = findServer(setting, process.env, folder);
  if (!command) {
    const open = 'Open Settings';
    const answer = await vscode.window.showErrorMessage(
      `Tovix Script: the language server "${setting || 'tovix-lsp'}" was not found. ` +
        'Put tovix-lsp on the PATH or set tovix.serverPath to the program.', open);
    if (answer === open)
      vscode.commands.executeCommand('workbench.action.openSettings', 'tovix.serverPath');
    return;
  }
  client = new LanguageClient(
    'tovix', 'Tovix Script', { command, args: [] },
    {
      documentSelector: [{ language: 'tovix' }],
      initializationOptions: options(),
      synchronize: { configurationSection: 'tovix' },
    });
  await client.start();
}

async function stop() {
  const running = client;
  client = undefined;
  if (running) await running.stop();
}

function activate(context) {
  context.subscriptions.push(vscode.workspace.onDidChangeConfiguration(async (e) => {
    if (e.affectsConfiguration('tovix.serverPath')) {
      await stop();
      await start();
    } else if (e.affectsConfiguration('tovix') && client) {
      client.sendNotification('workspace/didChangeConfiguration', { settings: { tovix: options() } });
    }
  }));
  return start();
}

function deactivate() {
  return stop();
}

module.exports = { activate, deactivate };
