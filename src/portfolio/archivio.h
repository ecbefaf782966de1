#pragma once

#include "portfolio/documento.h"
#include "portfolio/file_portafoglio.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <QObject>

namespace quillmere::portfolio {

// The file used while no account is signed in.
inline constexpr const char* NOME_FILE_DEFAULT = "vornic_portafoglio_lab.json";

// Top-level key of the account that owns the file (trimmed, lower-case e-mail address).
inline constexpr const char* CHIAVE_PROPRIETARIO = "proprietario";

// The account's slug: trimmed, lower-case, every run of characters outside a-z and 0-9 made one
// underscore, underscores stripped from both ends; "account" when nothing is left.
std::string _slug_email(std::string_view email);

// The form of an address recorded as a file's owner: trimmed and lower-case.
std::string _account_proprietario(std::string_view email);

// A portfolio file and the account recorded in it (empty: none is recorded).
struct FileAccount {
    std::filesystem::path percorso;
    std::string proprietario;
};

// The account's file ("vornic_portafoglio_lab_{slug}.json" in the data folder); nothing or
// blanks give the default file. When that file records another account as its owner (two
// addresses with one slug), the account's file is "vornic_portafoglio_lab_{slug}_{digest}.json",
// the digest taken from the address. A file without an owner is adopted by the first account
// that loads it.
FileAccount file_per_account(std::optional<std::string_view> email);

// The exact bytes the store writes for a document.
std::string testo_documento(const Documento& documento);

enum class ModoSalvataggio { con_hook, silenzioso };

// The store of one portfolio file, shared by the user-interface thread, the settlement worker
// and the sync. Every load and save holds the store lock: a re-entrant mutex for the threads of
// this process and, for a writer, the lock file beside the portfolio for other processes (the
// command line) and other stores of the same file.
class Archivio final : public QObject {
    Q_OBJECT

public:
    // The store of any file; with an owner, the account is recorded in the file.
    explicit Archivio(std::filesystem::path percorso, std::string proprietario = {});
    explicit Archivio(FileAccount file);
    ~Archivio() override;
    Archivio(const Archivio&) = delete;
    Archivio& operator=(const Archivio&) = delete;

    const std::filesystem::path& percorso() const { return percorso_; }
    const std::string& proprietario() const { return proprietario_; }

    // Reads, parses and migrates the whole file; a new document that belongs to the caller. A
    // missing file, or one whose content is damaged or pre-sync, gives the empty document (an
    // existing file is first kept beside it under a name that says why and when). Throws
    // ErroreFilePortafoglio, moving and writing nothing, when the file exists but cannot be
    // read (no permission, an I/O error, a folder in its place).
    Documento carica();

    // The same load for a reader that only looks: the document is shared with the store and
    // with other readers, and is not copied while the file keeps the bytes it was read from.
    std::shared_ptr<const Documento> carica_condivisa();

    // `carica` for what only shows the portfolio: nothing, with a log line, when the file
    // cannot be read.
    std::optional<Documento> carica_o_niente();

    // The same load for a reader that changes nothing on disk: damaged content gives the empty
    // document but stays where it is, and nothing is written back.
    Documento carica_in_lettura();

    // Atomic write, then `salvato` with the same document. Throws ErroreFilePortafoglio when
    // the file cannot be written or its lock cannot be taken (the old file stays, nothing is
    // emitted). A symbolic link is written through: its target is replaced.
    void salva(const Documento& documento);

    // Atomic write without `salvato` (portfolio sync only).
    void salva_silenziosa(const Documento& documento);

    // The one way writers change the file: loads the current file, applies `modifica` and
    // saves, all while holding the store lock, then emits `salvato` once after releasing it.
    // An exception from `modifica` (a refusal) leaves the file untouched and propagates.
    void aggiornamento_bloccato(const std::function<void(Documento&)>& modifica,
                                ModoSalvataggio modo = ModoSalvataggio::con_hook);

    // As above, but saves only when `modifica` returns true (a change that may no longer
    // apply).
    bool aggiornamento_bloccato_se(const std::function<bool(Documento&)>& modifica,
                                   ModoSalvataggio modo = ModoSalvataggio::con_hook);

    // Holds the store lock for a scope (re-entrant). Saves made while it is held emit
    // `salvato` once, when the outermost holder releases it.
    class Blocco final {
    public:
        explicit Blocco(Archivio& archivio);
        ~Blocco();
        Blocco(const Blocco&) = delete;
        Blocco& operator=(const Blocco&) = delete;

    private:
        Archivio& archivio_;
    };

signals:
    // After every ordinary save, with the saved document, on the saving thread and outside the
    // store lock. A receiver that must run there connects with Qt::DirectConnection; receivers
    // must not throw.
    void salvato(const quillmere::portfolio::Documento& documento);

private:
    // The bytes last read from or written to the file and the document a load of exactly
    // those bytes gives: parsing a large portfolio again for every reload would freeze the
    // window. Any change of the bytes, by whatever writer, makes the next load parse them again.
    struct UltimoContenuto {
        std::string testo;
        // Not const: a locked update may take it over when nobody else holds it.
        std::shared_ptr<Documento> documento;
    };

    void blocca();
    void sblocca();
    std::filesystem::path percorso_lock() const;
    bool blocca_file(std::string* motivo = nullptr);
    void richiedi_blocco_file();
    Documento vuoto_dell_account() const;
    std::string testo_da_scrivere(const Documento& documento, bool* fedele) const;
    void emetti_salvato(const Documento& documento);
    void scrivi(const Documento& documento);
    bool conserva_file(const char* motivo, bool copia);
    void non_conservabile(bool tentato);
    Documento documento_letto(Documento letto, bool& scartato, bool& adottato) const;
    void ricorda(std::string testo, Documento documento);
    void ricorda_scritto(std::string testo, const Documento& scritto);
    std::shared_ptr<const Documento> gia_letto(const std::string& testo) const;
    std::shared_ptr<const Documento> carica_interna(bool puo_scrivere);
    Documento carica_da_modificare();

    const std::filesystem::path percorso_;
    // The signed-in account (trimmed, lower-case), recorded in its file; empty for any other
    // file.
    const std::string proprietario_;

    // Everything below is touched only by the holder of `lock_`.
    std::recursive_mutex lock_;
    int profondita_ = 0;
    // A save made under a held lock: `salvato` waits for the outermost release.
    std::optional<Documento> salvato_in_sospeso_;
    FilePortafoglio file_lock_;
    // The file could not be kept aside: no save may replace it.
    bool da_non_sovrascrivere_ = false;
    UltimoContenuto ultimo_;
};

} // namespace quillmere::portfolio
