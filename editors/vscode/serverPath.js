// Where tovix-lsp is: the tovix.serverPath setting when it names a file (an absolute path,
// "~/..." or a path relative to the first workspace folder), else that name (default
// "tovix-lsp") looked up on the PATH. Null when there is no such program. No vscode
// module here, so that plain node can test it.
const fs = require('fs');
const os = require('os');
const path = require('path');

function isProgram(file) {
  try {
    const stat = fs.statSync(file);
    if (!stat.isFile()) return false;
    if (process.platform !== 'win32') fs.accessSync(file, fs.constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

function findServer(setting, env = process.env, workspaceFolder = undefined) {
  let name = (setting || '').trim() || 'tovix-lsp';
  if (name === '~' || name.startsWith('~/') || name.startsWith('~\\'))
    name = path.join(os.homedir(), name.slice(1));
  const suffixes = process.platform === 'win32' ? ['', '.exe'] : [''];
  if (path.isAbsolute(name) || name.includes('/') || name.includes('\\')) {
    const file = path.isAbsolute(name) ? name : path.resolve(workspaceFolder || process.cwd(), name);
    return suffixes.map((s) => file + s).find(isProgram) || null;
  }
  const folders = (env.PATH || env.Path || '').split(path.delimiter).filter(Boolean);
  for (const folder of folders) {
    const found = suffixes.map((s) => path.join(folder, name + s)).find(isProgram);
    if (found) return found;
  }
  return null;
}

module.exports = { findServer };
