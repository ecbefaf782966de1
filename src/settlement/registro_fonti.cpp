#include "settlement/registro_fonti.h"

#include "base/log.h"
#include "base/testo.h"
#include "settlement/ambito_richieste_fonti.h"

#include <algorithm>
#include <array>
#include <exception>

namespace quillmere::settlement {

namespace {

// Checked against the name as asked, before the alias is resolved, so both spellings are listed.
constexpr std::array<std::string_view, 7> SOLO_CALCIO = {
    FONTE_FOTMOB,    FONTE_AISCORE,  FONTE_FUTBOL24, FONTE_SCOREMER,
    FONTE_APISPORTS, FONTE_RAPIDAPI, "api-sports"};

bool contiene(const auto& elenco, const auto& v) {
    return std::find(elenco.begin(), elenco.end(), v) != elenco.end();
}

} // namespace

namespace {

// "api-sports" is another name of "apisports".
std::string nome_registro(std::string_view nome) {
    const std::string n = minuscolo_ascii(nome);
    return n == "api-sports" ? std::string(FONTE_APISPORTS) : n;
}

} // namespace

void RegistroFonti::registra(std::string_view nome, std::unique_ptr<FonteRisultati> fonte) {
    // A second registration under the same name replaces and destroys the first adapter.
    fonti_[nome_registro(nome)] = std::move(fonte);
}

std::vector<RigaFixture> RegistroFonti::fetch_fixtures_fonte(
    std::string_view nome_fonte, const QDateTime& giorno, const std::vector<int>& sport_ids,
    const std::string& api_key, const std::string& hint_match, const std::string& hint_campionato) {
    const std::string nome = minuscolo_ascii(nome_fonte);
    const std::string chiave_registro = nome_registro(nome);
    const auto it = fonti_.find(chiave_registro);
    if (it == fonti_.end() || !it->second) {
        return {};
    }
    // A cancelled run or a spent deadline asks nothing more.
    const http::Interruzione limiti = AmbitoRichiesteFonti::corrente();
    if (limiti.annullata_ora() || limiti.scaduta()) {
        return {};
    }
    RichiestaFonte richiesta;
    richiesta.giorno = giorno;
    richiesta.sport_ids = sport_ids.empty() ? std::vector<int>{1} : sport_ids;
    if (contiene(SOLO_CALCIO, nome) && !contiene(richiesta.sport_ids, 1)) {
        return {};
    }
    // Each source gets only what it needs: the key goes to the API sources alone.
    if (chiave_registro == FONTE_APISPORTS || chiave_registro == FONTE_RAPIDAPI) {
        richiesta.api_key = api_key;
    }
    if (nome == FONTE_FUTBOL24 || nome == FONTE_SCOREMER) {
        richiesta.hint_match = hint_match;
        richiesta.hint_campionato = hint_campionato;
    }
    try {
        if (nome == FONTE_DIRETTA) {
            std::vector<RigaFixture> righe;
            std::vector<int> visti;
            for (int id : richiesta.sport_ids) {
                if (contiene(visti, id)) {
                    continue;
                }
                visti.push_back(id);
                RichiestaFonte per_sport = richiesta;
                per_sport.sport_ids = {id};
                for (auto& r : it->second->fixture_del_giorno(per_sport)) {
                    if (r.fonte.empty()) {
                        r.fonte = FONTE_DIRETTA;
                    }
                    righe.push_back(std::move(r));
                }
            }
            return righe;
        }
        return it->second->fixture_del_giorno(richiesta);
    } catch (const std::exception& e) {
        log_riga("[vornic_esiti] fonte " + nome + " eccezione: " + e.what());
    } catch (...) {
        log_riga("[vornic_esiti] fonte " + nome + " eccezione: errore sconosciuto");
    }
    return {};
}

} // namespace quillmere::settlement
