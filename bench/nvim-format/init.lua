-- The README's Neovim 0.7 lines: Tovix scripts in folders named tovix-scripts, one
-- tovix-lsp per folder.
vim.g.do_filetype_lua = 1
vim.filetype.add({ pattern = { ['.*/tovix%-scripts/.*%.txt'] = 'tovix' } })
local tovix_clients = {} -- folder -> client id
vim.api.nvim_create_autocmd('FileType', { pattern = 'tovix', callback = function(args)
  local folder = vim.fn.fnamemodify(vim.api.nvim_buf_get_name(args.buf), ':p:h')
  local id = tovix_clients[folder]
  if not (id and vim.lsp.get_client_by_id(id)) then
    id = vim.lsp.start_client({ name = 'tovix', cmd = { 'tovix-lsp' }, root_dir = folder,
      init_options = { prettyPrintMode = 0, codePage = 1252 } })
    tovix_clients[folder] = id
  end
  if id then vim.lsp.buf_attach_client(args.buf, id) end
end })
