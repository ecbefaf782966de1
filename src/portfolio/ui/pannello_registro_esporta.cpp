// The register's exports: CSV for a spreadsheet of the user's language, and an Excel workbook.
#include "base/campi_json.h"
#include "base/tempo_iso.h"
#include "base/testo.h"
#include "portfolio/archivio.h"
#include "portfolio/esportazione_xlsx.h"
#include "portfolio/registro/testi_registro.h"
#include "portfolio/sessioni.h"
#include "portfolio/statistiche.h"
#include "portfolio/ui/pannello_registro.h"

#include <filesystem>
#include <fstream>

#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QStandardPaths>

namespace quillmere::portfolio {

namespace {

std::string nome_book(std::string_view chiave) {
    return _etichetta_book(chiave);
}

QString nella_cartella_documenti(const QString& nome) {
    const QString documenti = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documenti.isEmpty() ? nome : QDir(documenti).filePath(nome);
}

const QString ITALIANO = QStringLiteral("Italiano: \";\" tra le celle e virgola decimale (4,51)");
const QString INTERNAZIONALE =
    QStringLiteral("Internazionale: \",\" tra le celle e punto decimale (4.51)");

std::optional<FormatoCsv> chiedi_formato(QWidget* parent) {
    const FormatoCsv sistema = formato_csv_del_sistema();
    bool ok = false;
    const QString scelta = QInputDialog::getItem(
        parent, QStringLiteral("Esporta CSV"),
        QStringLiteral("Formato del foglio di calcolo che aprirà il file:"),
        {ITALIANO, INTERNAZIONALE}, sistema.virgola_decimale ? 0 : 1, false, &ok);
    if (!ok) {
        return std::nullopt;
    }
    const bool italiano = scelta == ITALIANO;
    return FormatoCsv{
        .separatore = italiano ? ';' : ',', .virgola_decimale = italiano, .bom = true};
}

bool scrivi(const std::filesystem::path& percorso, const std::string& testo) {
    std::ofstream file(percorso, std::ios::binary | std::ios::trunc);
    file << testo;
    file.close();
    return static_cast<bool>(file);
}

// "registro.csv" gives "registro_gambe.csv" in the same folder.
std::filesystem::path file_gambe(const std::filesystem::path& sessioni) {
    std::filesystem::path r = sessioni;
    r.replace_filename(sessioni.stem().string() + "_gambe" + sessioni.extension().string());
    return r;
}

std::filesystem::path percorso_da_testo(const QString& testo) {
    return std::filesystem::path(testo.toStdU16String());
}

} // namespace

Documento PannelloRegistro::documento_mostrato() const {
    const auto letto = archivio_.carica_condivisa();
    Documento mostrati = *letto;
    mostrati["sessioni"] = Documento::array();
    for (const std::string& id : id_righe_) {
        if (const Documento* s = _trova_sessione(*letto, id)) {
            mostrati["sessioni"].push_back(*s);
        }
    }
    return mostrati;
}

void PannelloRegistro::esporta_csv() {
    const auto formato =
        interazioni_.formato_csv ? interazioni_.formato_csv(this) : chiedi_formato(this);
    if (!formato) {
        return;
    }
    const QString percorso =
        interazioni_.file_csv
            ? interazioni_.file_csv(this)
            : QFileDialog::getSaveFileName(this, QStringLiteral("Esporta CSV"),
                                           nella_cartella_documenti(QStringLiteral("registro.csv")),
                                           QStringLiteral("CSV (*.csv)"));
    if (percorso.isEmpty()) {
        return;
    }
    const Documento mostrati = documento_mostrato();
    const std::filesystem::path sessioni = percorso_da_testo(percorso);
    const std::filesystem::path gambe = file_gambe(sessioni);
    if (!scrivi(sessioni, csv_sessioni(mostrati, *formato, nome_book))) {
        interazioni_.messaggi.avviso(
            this, titolo(), QStringLiteral("Impossibile scrivere il file %1.").arg(percorso));
        return;
    }
    if (!scrivi(gambe, csv_gambe(mostrati, *formato, nome_book))) {
        interazioni_.messaggi.avviso(this, titolo(),
                                     QStringLiteral("Impossibile scrivere il file %1.")
                                         .arg(QString::fromStdU16String(gambe.u16string())));
    }
}

void PannelloRegistro::esporta_excel() {
    const QString percorso = interazioni_.file_xlsx
                                 ? interazioni_.file_xlsx(this)
                                 : QFileDialog::getSaveFileName(
                                       this, QStringLiteral("Esporta Excel"),
                                       nella_cartella_documenti(QStringLiteral("registro.xlsx")),
                                       QStringLiteral("Cartella Excel (*.xlsx)"));
    if (percorso.isEmpty()) {
        return;
    }
    const CriteriRegistro c = criteri();
    Documento mostrati = documento_mostrato();
    // The movements of the period only, as the statement shows them.
    Documento movimenti = Documento::array();
    for (const auto& m : array_campo(mostrati, "movimenti")) {
        const auto ts =
            base::istante_da_iso(rifila(testo_campo(m, "ts", "")), base::SenzaOffset::locale);
        if (ts && *ts >= c.inizio && *ts <= c.fine) {
            movimenti.push_back(m);
        }
    }
    const auto tutto = archivio_.carica_condivisa();
    const Statistiche statistiche = statistiche_periodo(*tutto, c.inizio, c.fine);
    mostrati["movimenti"] = std::move(movimenti);
    const QString periodo =
        QStringLiteral("%1 – %2").arg(data_da_->date().toString(QStringLiteral("dd/MM/yyyy")),
                                      data_a_->date().toString(QStringLiteral("dd/MM/yyyy")));
    const std::string errore = scrivi_xlsx(percorso_da_testo(percorso), mostrati, statistiche,
                                           periodo.toStdString(), nome_book);
    if (!errore.empty()) {
        interazioni_.messaggi.avviso(
            this, titolo(), QStringLiteral("Impossibile scrivere il file %1.").arg(percorso));
    }
}

} // namespace quillmere::portfolio
