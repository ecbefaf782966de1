#include "portfolio/ritorno_gamba.h"

#include "base/campi_json.h"
#include "base/commissione.h"
#include "base/numeri.h"

namespace quillmere::portfolio {

double commissione_gamba(const Documento& gamba) {
    return base::commissione_valida(
        numero_o(gamba, CHIAVE_COMMISSIONE_GAMBA, 0.0, Lettura::anche_testo));
}

double ritorno_gamba_vinta(const Documento& gamba) {
    const double stake = numero_o(gamba, "stake", 0.0, Lettura::anche_testo);
    const double quota = numero_o(gamba, "quota_giocata", 0.0, Lettura::anche_testo);
    if (!(quota >= 1.01)) {
        return 0.0;
    }
    return arrotonda(base::ritorno_netto(stake, quota, commissione_gamba(gamba)), 2);
}

} // namespace quillmere::portfolio
