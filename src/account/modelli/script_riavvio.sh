#!/bin/sh
# Aggiornamento automatico di Quillmere: scritto dal programma, si cancella da solo.
APP_DIR={{APP_DIR}}
PACCHETTO={{PACCHETTO}}
STAGING={{STAGING}}
LAUNCHER={{LAUNCHER}}
NOME_LAUNCHER={{NOME_LAUNCHER}}
LOG_FALLITO={{LOG_FALLIMENTO}}
LOCK_DIR={{LOCK}}
PID_ATTESO={{PID}}
MAX_TENTATIVI={{MAX_TENTATIVI}}
SCRIPT={{SCRIPT}}
# Set once this script moved the launcher or the runtime aside: only those go back.
LAUNCHER_SPOSTATO=0
RUNTIME_SPOSTATO=0

# A program that has exited but not been reaped yet counts as ended.
processo_attivo() {
    kill -0 "$1" 2>/dev/null || return 1
    if [ -r "/proc/$1/stat" ]; then
        stato=$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)
        [ "$stato" = "Z" ] && return 1
    fi
    return 0
}

scrivi_log() {
    printf '%s - %s\n%s\n\n' "$(date '+%d/%m/%Y %H:%M:%S')" "$1" "$2" >>"$LOG_FALLITO"
}

apri_log() {
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v xdg-open >/dev/null 2>&1; then
        xdg-open "$LOG_FALLITO" >/dev/null 2>&1 &
    fi
}

ripristina() {
    if [ "$LAUNCHER_SPOSTATO" = 1 ] && [ -f "$LAUNCHER.bak" ]; then
        mv -f "$LAUNCHER.bak" "$LAUNCHER"
    fi
    if [ "$RUNTIME_SPOSTATO" = 1 ] && [ -d "$APP_DIR/_internal.bak" ]; then
        rm -rf "$APP_DIR/_internal"
        mv -f "$APP_DIR/_internal.bak" "$APP_DIR/_internal"
    fi
}

pulisci() {
    rm -rf "$STAGING"
    rm -f "$PACCHETTO" "$PACCHETTO.sha256"
    rmdir "$LOCK_DIR" 2>/dev/null
    rm -f "$SCRIPT"
}

estrazione_fallita() {
    scrivi_log "Aggiornamento: zip non valido o estrazione fallita." \
        "Controlla che sul sito sia caricato Quillmere.zip (pacchetto cartella)."
    ripristina
    apri_log
    pulisci
    exit 1
}

exe_bloccato() {
    scrivi_log "Aggiornamento NON completato: exe ancora bloccato." \
        "Chiudi TUTTE le finestre di Quillmere e riavvia."
    ripristina
    apri_log
    pulisci
    exit 1
}

estrai() {
    if command -v unzip >/dev/null 2>&1; then
        unzip -qq -o "$PACCHETTO" -d "$STAGING" >/dev/null 2>&1
        return
    fi
    python3 -m zipfile -e "$PACCHETTO" "$STAGING" >/dev/null 2>&1
}

# One update at a time.
mkdir "$LOCK_DIR" 2>/dev/null || exit 0

while processo_attivo "$PID_ATTESO"; do
    sleep 1
done

rm -rf "$STAGING"
mkdir -p "$STAGING" || estrazione_fallita
estrai || estrazione_fallita
if [ ! -f "$STAGING/$NOME_LAUNCHER" ] && [ -f "$STAGING/Quillmere/$NOME_LAUNCHER" ]; then
    # Aside first: the root folder may carry the launcher's own name.
    mv "$STAGING/Quillmere" "$STAGING/.radice_pacchetto" || estrazione_fallita
    for voce in "$STAGING/.radice_pacchetto/"* "$STAGING/.radice_pacchetto/".[!.]* \
        "$STAGING/.radice_pacchetto/"..?*; do
        if [ -e "$voce" ] || [ -L "$voce" ]; then
            mv -f "$voce" "$STAGING/" || estrazione_fallita
        fi
    done
    rmdir "$STAGING/.radice_pacchetto" || estrazione_fallita
fi
[ -f "$STAGING/$NOME_LAUNCHER" ] || estrazione_fallita

rm -f "$LAUNCHER.bak"
tentativi=0
while :; do
    if [ -e "$LAUNCHER" ]; then
        mv -f "$LAUNCHER" "$LAUNCHER.bak" 2>/dev/null && LAUNCHER_SPOSTATO=1
    fi
    [ -e "$LAUNCHER" ] || break
    tentativi=$((tentativi + 1))
    [ "$tentativi" -ge "$MAX_TENTATIVI" ] && exe_bloccato
    sleep 1
done

# The old runtime stays aside until the new one is in place.
rm -rf "$APP_DIR/_internal.bak"
if [ -e "$APP_DIR/_internal" ]; then
    mv -f "$APP_DIR/_internal" "$APP_DIR/_internal.bak" || exe_bloccato
    RUNTIME_SPOSTATO=1
fi
cp -R -p "$STAGING/." "$APP_DIR/" || estrazione_fallita
[ -f "$LAUNCHER" ] || estrazione_fallita
chmod u+x "$LAUNCHER" 2>/dev/null

rm -f "$LAUNCHER.bak"
rm -rf "$APP_DIR/_internal.bak" "$STAGING"
rm -f "$PACCHETTO" "$PACCHETTO.sha256"
sleep 1
# Without standard output the program writes its log to the data folder.
(cd "$APP_DIR" && exec "$LAUNCHER" </dev/null >&- 2>&-) &
rmdir "$LOCK_DIR" 2>/dev/null
rm -f "$SCRIPT"
exit 0
