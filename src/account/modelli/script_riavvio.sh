#!/bin/sh
# Aggiornamento automatico di Quillmere: scritto dal programma, si cancella da solo.
# The program has unpacked and checked the new build in the staging folder; this script only
# swaps the launcher and the runtime. Each step leaves its name in the state file, so that
# another run, after a kill at any point, goes on from there or puts the old tree back.
APP_DIR={{APP_DIR}}
PACCHETTO={{PACCHETTO}}
STAGING={{STAGING}}
STATO={{STATO}}
CONFERMA={{CONFERMA}}
LAUNCHER={{LAUNCHER}}
NOME_LAUNCHER={{NOME_LAUNCHER}}
LOG_FALLITO={{LOG_FALLIMENTO}}
LOCK_DIR={{LOCK}}
PID_ATTESO={{PID}}
MAX_TENTATIVI={{MAX_TENTATIVI}}
ATTESA_CONFERMA={{ATTESA_CONFERMA}}
SCRIPT={{SCRIPT}}
RUNTIME="$APP_DIR/_internal"

# Tests stop the script at one named step, as a kill there would.
passo() {
    if [ "${QUILLMERE_PROVA_INTERRUZIONE:-}" = "$1" ]; then
        kill -9 $$
    fi
}

inizio_processo() {
    if [ -r "/proc/$1/stat" ]; then
        sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f20
    else
        ps -o lstart= -p "$1" 2>/dev/null | tr -d ' '
    fi
}

# A program that has exited but not been reaped yet counts as ended.
processo_attivo() {
    kill -0 "$1" 2>/dev/null || return 1
    if [ -r "/proc/$1/stat" ]; then
        st=$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)
        [ "$st" = "Z" ] && return 1
    fi
    return 0
}

# The owner "PID START" is alive only as the same process: a reused id started later.
proprietario_vivo() {
    [ -n "$1" ] && [ -n "$2" ] && processo_attivo "$1" && [ "$(inizio_processo "$1")" = "$2" ]
}

IO="$$ $(inizio_processo $$)"

scrivi_proprietario() {
    printf '%s\n' "$IO" >"$LOCK_DIR/proprietario.tmp" &&
        mv -f "$LOCK_DIR/proprietario.tmp" "$LOCK_DIR/proprietario"
}

# One update at a time. The lock of an owner that is gone is taken over with its update.
prendi_lock() {
    if mkdir "$LOCK_DIR" 2>/dev/null; then
        scrivi_proprietario
        return
    fi
    proprietario=$(cat "$LOCK_DIR/proprietario" 2>/dev/null)
    if [ -z "$proprietario" ]; then
        # An owner that has only just made the folder writes itself in at once.
        sleep 2
        proprietario=$(cat "$LOCK_DIR/proprietario" 2>/dev/null)
    fi
    # shellcheck disable=SC2086
    proprietario_vivo $proprietario && exit 0
    { mkdir -p "$LOCK_DIR" && scrivi_proprietario; } || exit 1
    # Two that take over at once: the last one written goes on.
    sleep 1
    [ "$(cat "$LOCK_DIR/proprietario" 2>/dev/null)" = "$IO" ] || exit 0
}

fase() {
    printf '%s\n' "$1" >"$STATO.tmp" && mv -f "$STATO.tmp" "$STATO"
}

attendi() {
    sleep 0.2 2>/dev/null || sleep 1
}

scrivi_log() {
    printf '%s - %s\n%s\n\n' "$(date '+%d/%m/%Y %H:%M:%S')" "$1" "$2" >>"$LOG_FALLITO"
}

apri_log() {
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v xdg-open >/dev/null 2>&1; then
        xdg-open "$LOG_FALLITO" >/dev/null 2>&1 &
    fi
}

# Everything of this update but the installation; the state, the lock and the script last.
pulisci() {
    rm -rf "$STAGING"
    rm -f "$PACCHETTO" "$PACCHETTO.sha256" "$CONFERMA" "$STATO.tmp"
    rm -f "$STATO"
    passo stato_tolto
    rm -rf "$LOCK_DIR"
    rm -f "$SCRIPT"
}

# The new runtime in place of the old one, then the new launcher over a copy of the old one
# in one rename, so that there is always a launcher. 2: the launcher stayed locked.
scambia() {
    if [ -d "$STAGING/_internal" ]; then
        if [ -e "$RUNTIME" ] && [ ! -e "$RUNTIME.bak" ]; then
            mv -f "$RUNTIME" "$RUNTIME.bak" || return 1
        fi
        passo runtime_da_parte
        if [ ! -e "$RUNTIME" ]; then
            mv -f "$STAGING/_internal" "$RUNTIME" || return 1
        fi
    fi
    passo runtime_nuovo
    if [ -f "$STAGING/$NOME_LAUNCHER" ]; then
        if [ -f "$LAUNCHER" ] && [ ! -f "$LAUNCHER.bak" ]; then
            cp -p "$LAUNCHER" "$LAUNCHER.bak.tmp" || return 1
            passo launcher_copiato
            mv -f "$LAUNCHER.bak.tmp" "$LAUNCHER.bak" || return 1
        fi
        passo launcher_da_parte
        tentativi=0
        until mv -f "$STAGING/$NOME_LAUNCHER" "$LAUNCHER" 2>/dev/null; do
            tentativi=$((tentativi + 1))
            [ "$tentativi" -ge "$MAX_TENTATIVI" ] && return 2
            sleep 1
        done
    fi
    chmod u+x "$LAUNCHER" 2>/dev/null
    return 0
}

# The old tree back, from wherever the swap stopped.
ripristina() {
    if [ -d "$RUNTIME.bak" ]; then
        rm -rf "$RUNTIME"
        passo runtime_nuovo_tolto
        mv -f "$RUNTIME.bak" "$RUNTIME" || return 1
    fi
    passo runtime_ripristinato
    # A launcher that never left the staging folder: the one in place is the old one.
    if [ -f "$STAGING/$NOME_LAUNCHER" ]; then
        rm -f "$LAUNCHER.bak"
    elif [ -f "$LAUNCHER.bak" ]; then
        mv -f "$LAUNCHER.bak" "$LAUNCHER" || return 1
    fi
    return 0
}

# Starts the new launcher and waits until it says it has started; false when it ends first
# or says nothing in time (it is then stopped).
avvia_e_attendi() {
    [ -f "$CONFERMA" ] && return 0
    # Without standard output the program writes its log to the data folder.
    (cd "$APP_DIR" && QUILLMERE_CONFERMA_AVVIO="$CONFERMA" exec "$LAUNCHER" </dev/null >&- 2>&-) &
    nuovo=$!
    passo nuovo_avviato
    attese=0
    while [ ! -f "$CONFERMA" ] && processo_attivo "$nuovo" &&
        [ "$attese" -lt $((ATTESA_CONFERMA * 5)) ]; do
        attendi
        attese=$((attese + 1))
    done
    [ -f "$CONFERMA" ] && return 0
    kill "$nuovo" 2>/dev/null
    return 1
}

fallito() {
    # What this update wrote goes first: on a full disk the log needs that room.
    rm -rf "$STAGING"
    rm -f "$PACCHETTO" "$PACCHETTO.sha256"
    case "$1" in
    bloccato)
        scrivi_log "Aggiornamento NON completato: exe ancora bloccato." \
            "Chiudi TUTTE le finestre di Quillmere e riavvia."
        ;;
    avvio)
        scrivi_log "Aggiornamento annullato: la nuova versione non si e' avviata." \
            "Ripristinata la versione precedente."
        ;;
    *)
        scrivi_log "Aggiornamento: zip non valido o estrazione fallita." \
            "Controlla che sul sito sia caricato Quillmere.zip (pacchetto cartella)."
        ;;
    esac
    apri_log
    pulisci
    exit 1
}

prendi_lock
passo lock_preso
while :; do
    case "$(cat "$STATO" 2>/dev/null)" in
    pronto)
        while processo_attivo "$PID_ATTESO"; do
            sleep 1
        done
        if [ ! -f "$STAGING/$NOME_LAUNCHER" ] || [ ! -d "$STAGING/_internal" ]; then
            fase "fallito estrazione"
            continue
        fi
        # Copies left by an older update are not this one's to restore.
        rm -f "$LAUNCHER.bak" "$LAUNCHER.bak.tmp" "$CONFERMA"
        rm -rf "$RUNTIME.bak"
        passo pronto
        fase scambio
        ;;
    scambio)
        scambia
        case $? in
        0) fase verifica ;;
        2) fase "ripristino bloccato" ;;
        *) fase "ripristino estrazione" ;;
        esac
        ;;
    verifica)
        # The new build must not find the package and install it again.
        rm -f "$PACCHETTO" "$PACCHETTO.sha256"
        passo pacchetto_tolto
        if avvia_e_attendi; then
            fase completato
        else
            fase "ripristino avvio"
        fi
        ;;
    completato)
        passo completato
        rm -f "$LAUNCHER.bak"
        rm -rf "$RUNTIME.bak"
        passo vecchio_tolto
        pulisci
        exit 0
        ;;
    "ripristino "*)
        motivo=$(sed 's/^ripristino //' "$STATO")
        ripristina
        fase "fallito $motivo"
        ;;
    "fallito "*)
        fallito "$(sed 's/^fallito //' "$STATO")"
        ;;
    *)
        # Nothing prepared, or an update that ended just before its lock went.
        rm -rf "$STAGING" "$LOCK_DIR"
        rm -f "$SCRIPT"
        exit 0
        ;;
    esac
done
