#pragma once

#include "portfolio/documento.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::portfolio {

// The file used while no account is signed in.
inline constexpr const char* _NOME_FILE_DEFAULT = "vornic_portafoglio_lab.json";

// Top-level key of the account that owns the file (trimmed, lower-case e-mail address).
inline constexpr const char* CHIAVE_PROPRIETARIO = "proprietario";

// Called after every ordinary save with the saved document, on the saving thread, outside the
// store lock.
using HookSalvataggio = std::function<void(const Documento&)>;

// The account's slug: trimmed, lower-case, every run of characters outside a-z and 0-9 made one
// underscore, underscores stripped from both ends; "account" when nothing is left.
std::string _slug_email(std::string_view email);

// The form of an address recorded as a file's owner: trimmed and lower-case.
std::string _account_proprietario(std::string_view email);

// Points every later load and save at the account's file ("vornic_portafoglio_lab_{slug}.json"
// in the data folder); nothing or blanks select the default file. When that file records
// another account as its owner (two addresses with one slug), the account's file is
// "vornic_portafoglio_lab_{slug}_{digest}.json", the digest taken from the address. A file
// without an owner is adopted by the first account that loads it. Returns the new path.
std::filesystem::path imposta_percorso_per_account(std::optional<std::string_view> email);

// Points the store at any file (the command line's --file).
void imposta_percorso_file(const std::filesystem::path& percorso);

std::filesystem::path percorso_file();

// Reads, parses and migrates the whole file; a new document that belongs to the caller. A
// missing file, or one whose content is damaged or pre-sync, gives the empty document (an
// existing file is first kept beside it under a name that says why and when). Throws
// ErroreFilePortafoglio, moving and writing nothing, when the file exists but cannot be read
// (no permission, an I/O error, a folder in its place).
Documento carica();

// The same load for a reader that only looks: the document is shared with the store and with
// other readers, and is not copied while the file keeps the bytes it was read from.
std::shared_ptr<const Documento> carica_condivisa();

// `carica` for what only shows the portfolio: nothing, with a log line, when the file cannot be
// read.
std::optional<Documento> carica_o_niente();

// The same load for a reader that changes nothing on disk: damaged content gives the empty
// document but stays where it is, and nothing is written back.
Documento carica_in_lettura();

// Atomic write, then the save hook with the same document. Throws ErroreFilePortafoglio when the
// file cannot be written or its lock cannot be taken (the old file stays, the hook is not
// called). A symbolic link is written through: its target is replaced.
void salva(const Documento& documento);

// Atomic write without the hook (portfolio sync only).
void salva_silenziosa(const Documento& documento);

// One slot: a new registration replaces the old one; an empty function clears it.
void registra_hook_salvataggio(HookSalvataggio hook);

// The exact bytes the store writes for a document.
std::string testo_documento(const Documento& documento);

enum class ModoSalvataggio { con_hook, silenzioso };

// The one way writers change the file: loads the current file, applies `modifica` and saves,
// all while holding the store lock, then calls the hook once after releasing it. An exception
// from `modifica` (a refusal) leaves the file untouched and propagates.
void aggiornamento_bloccato(const std::function<void(Documento&)>& modifica,
                            ModoSalvataggio modo = ModoSalvataggio::con_hook);

// As above, but saves only when `modifica` returns true (a change that may no longer apply).
bool aggiornamento_bloccato_se(const std::function<bool(Documento&)>& modifica,
                               ModoSalvataggio modo = ModoSalvataggio::con_hook);

// Holds the store lock for a scope (re-entrant). Saves made while it is held call the hook once,
// when the outermost holder releases it.
class BloccoArchivio final {
public:
    BloccoArchivio();
    ~BloccoArchivio();
    BloccoArchivio(const BloccoArchivio&) = delete;
    BloccoArchivio& operator=(const BloccoArchivio&) = delete;
};

} // namespace quillmere::portfolio
