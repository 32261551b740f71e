#!/bin/bash
# zorv dap through the protocol's own test client (tests/dap/session.js),
# and its answers to bad frames and bad requests.
. "$(dirname "$(readlink -f "$0")")/lib/commun.sh"
racine=$(dirname "$(readlink -f "$0")")/../..
command -v node >/dev/null && command -v npm >/dev/null || { echo "ÉCHEC : node et npm sont nécessaires"; exit 1; }
modules=$("$racine/tests/dap/installe.sh" "$1/..") || { echo "ÉCHEC : installation du client de test"; exit 1; }
NODE_PATH="$modules" timeout 120 node "$racine/tests/dap/session.js" "$ZORV"
verifie "session du client de test contre zorv dap" $?

# Bad traffic: each gets its error response, then a good request its answer,
# and the end of input ends the server with status 0.
trame() { printf 'Content-Length: %d\r\n\r\n%s' "${#1}" "$1"; }
{
    printf 'Content-Length: zz\r\n\r\n'
    trame '{"seq":1,"type":"request","command":'
    trame '{"seq":2,"type":"request","command":"frobnique"}'
    trame '{"seq":3,"type":"request","command":"launch","arguments":{"program":5}}'
    trame '{"seq":4,"type":"request","command":"initialize"}'
} | timeout 20 "$ZORV" dap > "$T/sortie" 2> "$T/erreurs"
verifie "zorv dap finit avec l'entrée (statut 0)" $?
n=$(grep -o '"success":false' "$T/sortie" | wc -l)
[ "$n" = 4 ]; verifie "quatre réponses d'erreur ($n)" $?
grep -q '"request_seq":4,"seq":[0-9]*,"success":true' "$T/sortie"; verifie "initialize répond après les erreurs" $?
grep -q 'requête inconnue' "$T/sortie"; verifie "requête inconnue nommée" $?
grep -q 'program : un texte est attendu' "$T/sortie"; verifie "type d'argument nommé" $?
"$ZORV" dap --help | grep -q "Debug Adapter"; verifie "zorv dap --help" $?
"$ZORV" dap --frobnique 2>/dev/null; [ $? = 2 ]; verifie "option inconnue : statut 2" $?
exit $echec
