#pragma once

// The portfolio of the signed-in account: the document and its store, accounts and cash
// movements, bet sessions and legs, settlement and P&L.
#include "base/tempo_iso.h"
#include "portfolio/archivio.h"
#include "portfolio/conti.h"
#include "portfolio/dettagli_conto.h"
#include "portfolio/documento.h"
#include "portfolio/errore_portafoglio.h"
#include "portfolio/esportazione_csv.h"
#include "portfolio/esportazione_xlsx.h"
#include "portfolio/estratto_conto.h"
#include "portfolio/liquidazione.h"
#include "portfolio/quote_chiusura.h"
#include "portfolio/ritorno_gamba.h"
#include "portfolio/sessioni.h"
#include "portfolio/statistiche.h"
#include "portfolio/testo_json.h"
#include "portfolio/unione.h"
