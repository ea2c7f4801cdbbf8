// The command line of tovix-odata: the assistant's code generators and fetch engine.
//
//   tovix-odata generate table|function|entity|structured PAYLOAD
//       prints the generated script text exactly (CR LF line ends, nothing added); PAYLOAD is
//       a JSON file or "-" for standard input. Exit 0, 1 when the generator gives nothing for
//       a well-formed payload, 2 for bad usage or a payload that cannot be read or is no JSON
//       object (the reason on standard error).
//   tovix-odata fetch URL [--options JSON] [--settings FILE]
//       runs one request as the page would and prints its result text and a line end;
//       exit 0 when the request completed (whatever its HTTP status), 1 when it failed, 2 for
//       bad usage or a settings file that cannot be read or is no JSON object.
//       The assistant settings come from FILE (plain JSON, as the page stores them); its
//       "tlsIgnore" applies to the URL's own origin only. Stored Basic credentials are read
//       only through the key file, never the keyring, and go only to the origin they were
//       saved for, as the editor allowed it (its per-origin rules).
#pragma once

#include <QStringList>

#include <cstdio>

namespace tovix::odataapp {

QString UsageText();

// The whole program: arguments without the program name; the exit status.
int RunOdataCommand(const QStringList &arguments, std::FILE *out, std::FILE *err);

} // namespace tovix::odataapp
