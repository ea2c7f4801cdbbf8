// The extension's lookup of tovix-lsp (node test/serverPath.test.js): on the PATH, through
// the setting (absolute, "~/", relative to the workspace folder), and null when it is missing
// or not a program.
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { findServer } = require('../serverPath');

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'tovix-server-path-'));
try {
  const bin = path.join(root, 'bin');
  fs.mkdirSync(bin);
  const program = path.join(bin, 'tovix-lsp');
  fs.writeFileSync(program, '#!/bin/sh\n', { mode: 0o755 });
  const plain = path.join(root, 'not-a-program');
  fs.writeFileSync(plain, 'text', { mode: 0o644 });
  const env = { PATH: ['/nonexistent', bin].join(path.delimiter) };

  assert.strictEqual(findServer('', env), program, 'empty setting: found on the PATH');
  assert.strictEqual(findServer(undefined, env), program, 'no setting: found on the PATH');
  assert.strictEqual(findServer('  tovix-lsp ', env), program, 'a name: looked up on the PATH');
  assert.strictEqual(findServer('', { PATH: '/nonexistent' }), null, 'not on the PATH');
  assert.strictEqual(findServer(program, {}), program, 'an absolute path');
  assert.strictEqual(findServer('bin/tovix-lsp', {}, root), program, 'relative to the folder');
  assert.strictEqual(findServer(path.join(root, 'missing'), env), null, 'a missing file');
  assert.strictEqual(findServer(bin, env), null, 'a folder');
  if (process.platform !== 'win32') // no execute bit (root too needs one)
    assert.strictEqual(findServer(plain, env), null, 'a file that is not executable');
  const home = fs.mkdtempSync(path.join(os.homedir(), '.tovix-server-path-'));
  try {
    fs.copyFileSync(program, path.join(home, 'tovix-lsp'));
    fs.chmodSync(path.join(home, 'tovix-lsp'), 0o755);
    const tilde = '~/' + path.basename(home) + '/tovix-lsp';
    assert.strictEqual(findServer(tilde, {}), path.join(home, 'tovix-lsp'), 'a path under ~');
  } finally {
    fs.rmSync(home, { recursive: true, force: true });
  }
  console.log('serverPath: all cases pass');
} finally {
  fs.rmSync(root, { recursive: true, force: true });
}
