@echo off
rem Aggiornamento automatico di Quillmere: scritto dal programma, si cancella da solo.
chcp 65001 >nul
setlocal EnableExtensions DisableDelayedExpansion
set "APP_DIR=C:\Users\Mario 100%%\AppData\Local\Programs\Quillmere"
set "QM_PACCHETTO=C:\Users\Mario 100%%\AppData\Local\Quillmere\updates\Quillmere_nuovo.zip"
set "QM_STAGING=C:\Users\Mario 100%%\AppData\Local\Programs\Quillmere\Quillmere_update_staging"
set "LAUNCHER=C:\Users\Mario 100%%\AppData\Local\Programs\Quillmere\Quillmere.exe"
set "NOME_LAUNCHER=Quillmere.exe"
set "LOG_FALLITO=C:\Users\Mario 100%%\AppData\Local\Programs\Quillmere\Quillmere_aggiornamento_bloccato.txt"
set "LOCK_DIR=C:\Users\Mario 100%%\AppData\Local\Programs\Quillmere\Quillmere_update.lockdir"
set "PID_ATTESO=4242"
set "MAX_TENTATIVI=20"
set "TENTATIVI=0"
rem Solo cio' che questo script ha messo da parte torna al suo posto.
set "LAUNCHER_SPOSTATO=0"
set "RUNTIME_SPOSTATO=0"

rem Un solo aggiornamento alla volta.
mkdir "%LOCK_DIR%" 2>nul
if errorlevel 1 exit /b 0

:attendi_processo
tasklist /FI "PID eq %PID_ATTESO%" /NH 2>nul | find " %PID_ATTESO% " >nul
if errorlevel 1 goto estrai
ping -n 2 127.0.0.1 >nul
goto attendi_processo

:estrai
if exist "%QM_STAGING%" rmdir /s /q "%QM_STAGING%"
rem Una mkdir riuscita non sempre azzera errorlevel: conta la cartella.
mkdir "%QM_STAGING%" 2>nul
if not exist "%QM_STAGING%\" goto estrazione_fallita
powershell -NoProfile -NonInteractive -ExecutionPolicy Bypass -Command "Expand-Archive -LiteralPath $env:QM_PACCHETTO -DestinationPath $env:QM_STAGING -Force" >nul 2>&1
if errorlevel 1 tar -xf "%QM_PACCHETTO%" -C "%QM_STAGING%" >nul 2>&1
if exist "%QM_STAGING%\%NOME_LAUNCHER%" goto sposta_launcher
if not exist "%QM_STAGING%\Quillmere\%NOME_LAUNCHER%" goto estrazione_fallita
rem La cartella radice prende il posto dello staging: niente caratteri jolly tra virgolette.
if exist "%QM_STAGING%.radice" rmdir /s /q "%QM_STAGING%.radice"
move /y "%QM_STAGING%\Quillmere" "%QM_STAGING%.radice" >nul
rmdir /s /q "%QM_STAGING%"
move /y "%QM_STAGING%.radice" "%QM_STAGING%" >nul
if not exist "%QM_STAGING%\%NOME_LAUNCHER%" goto estrazione_fallita

:sposta_launcher
if exist "%LAUNCHER%.bak" del /f /q "%LAUNCHER%.bak" >nul 2>&1
:riprova_rinomina
if exist "%LAUNCHER%" move /y "%LAUNCHER%" "%LAUNCHER%.bak" >nul 2>&1
if not exist "%LAUNCHER%" set "LAUNCHER_SPOSTATO=1"
if not exist "%LAUNCHER%" goto sposta_runtime
set /a TENTATIVI+=1
if %TENTATIVI% GEQ %MAX_TENTATIVI% goto exe_bloccato
ping -n 2 127.0.0.1 >nul
goto riprova_rinomina

:sposta_runtime
rem Il runtime vecchio resta da parte finche' quello nuovo non e' al suo posto.
if exist "%APP_DIR%\_internal.bak" rmdir /s /q "%APP_DIR%\_internal.bak"
if exist "%APP_DIR%\_internal" move /y "%APP_DIR%\_internal" "%APP_DIR%\_internal.bak" >nul 2>&1
if exist "%APP_DIR%\_internal" goto exe_bloccato
set "RUNTIME_SPOSTATO=1"
xcopy "%QM_STAGING%\*" "%APP_DIR%\" /E /H /Y /I /Q >nul
if errorlevel 1 goto estrazione_fallita
if not exist "%LAUNCHER%" goto estrazione_fallita

if exist "%LAUNCHER%.bak" del /f /q "%LAUNCHER%.bak" >nul 2>&1
if exist "%APP_DIR%\_internal.bak" rmdir /s /q "%APP_DIR%\_internal.bak"
rmdir /s /q "%QM_STAGING%" 2>nul
del /f /q "%QM_PACCHETTO%" "%QM_PACCHETTO%.sha256" >nul 2>&1
ping -n 2 127.0.0.1 >nul
start "" /D "%APP_DIR%" "%LAUNCHER%"
rmdir "%LOCK_DIR%" 2>nul
(goto) 2>nul & del /f /q "%~f0" & exit /b 0
rem Dove (goto) non e' capito, la riga seguente cancella lo script e chiude.
del /f /q "%~f0" & exit /b 0

:estrazione_fallita
>>"%LOG_FALLITO%" echo %DATE% %TIME% - Aggiornamento: zip non valido o estrazione fallita.
>>"%LOG_FALLITO%" echo Controlla che sul sito sia caricato Quillmere.zip (pacchetto cartella).
>>"%LOG_FALLITO%" echo.
call :ripristina
start "" notepad "%LOG_FALLITO%"
call :pulisci
(goto) 2>nul & del /f /q "%~f0" & exit /b 1
del /f /q "%~f0" & exit /b 1

:exe_bloccato
>>"%LOG_FALLITO%" echo %DATE% %TIME% - Aggiornamento NON completato: exe ancora bloccato.
>>"%LOG_FALLITO%" echo Chiudi TUTTE le finestre di Quillmere e riavvia.
>>"%LOG_FALLITO%" echo.
call :ripristina
start "" notepad "%LOG_FALLITO%"
call :pulisci
(goto) 2>nul & del /f /q "%~f0" & exit /b 1
del /f /q "%~f0" & exit /b 1

:ripristina
if "%LAUNCHER_SPOSTATO%"=="1" if exist "%LAUNCHER%.bak" move /y "%LAUNCHER%.bak" "%LAUNCHER%" >nul 2>&1
if not "%RUNTIME_SPOSTATO%"=="1" exit /b 0
if not exist "%APP_DIR%\_internal.bak" exit /b 0
if exist "%APP_DIR%\_internal" rmdir /s /q "%APP_DIR%\_internal"
move /y "%APP_DIR%\_internal.bak" "%APP_DIR%\_internal" >nul 2>&1
exit /b 0

:pulisci
rmdir /s /q "%QM_STAGING%" 2>nul
rmdir /s /q "%QM_STAGING%.radice" 2>nul
del /f /q "%QM_PACCHETTO%" "%QM_PACCHETTO%.sha256" >nul 2>&1
rmdir "%LOCK_DIR%" 2>nul
exit /b 0
