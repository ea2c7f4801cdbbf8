-- Run by run.sh inside nvim --headless with init.lua: formats the current buffer through
-- tovix-lsp, timing the request and the applying of its edits apart, then asks again to
-- see that nothing is left to change (-1: not asked). Prints one line and quits.
local bufnr = vim.api.nvim_get_current_buf()
local client
vim.wait(30000, function()
  for _, c in pairs(vim.lsp.buf_get_clients(bufnr)) do
    if c.initialized then client = c return true end
  end
  return false
end, 20)
if not client then
  io.stderr:write('format.lua: tovix-lsp did not start\n')
  vim.cmd('cquit 1')
end
local function format()
  local t0 = vim.loop.hrtime()
  local response = client.request_sync('textDocument/formatting',
    vim.lsp.util.make_formatting_params({}), 300000, bufnr)
  local t1 = vim.loop.hrtime()
  local edits = (response and response.result) or {}
  vim.lsp.util.apply_text_edits(edits, bufnr, client.offset_encoding)
  return #edits, (t1 - t0) / 1e6, (vim.loop.hrtime() - t1) / 1e6
end
local edits, requestMs, applyMs = format()
local again = os.getenv('TOVIX_FORMAT_ONCE') == '1' and -1 or format()
io.stdout:write(string.format(
  '%d lines: %d edits, request %.0f ms, applying %.0f ms, total %.2f s; formatting again: %d edits\n',
  vim.api.nvim_buf_line_count(bufnr), edits, requestMs, applyMs, (requestMs + applyMs) / 1000,
  again))
vim.cmd('qall!')
