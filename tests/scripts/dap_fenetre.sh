#!/bin/bash
# emulzorv --dap-port under the offscreen platform: the protocol's test
# client runs the same session as against zorv dap, over a socket of the
# loopback address (a second client is closed), while the window's machine
# runs; a port already taken is refused with a message.
. "$(dirname "$(readlink -f "$0")")/lib/commun.sh"
racine=$(dirname "$(readlink -f "$0")")/../..
[ -x "$1/emulzorv" ] || { echo "emulzorv absent : rien à vérifier"; exit 0; }
command -v node >/dev/null && command -v npm >/dev/null || { echo "ÉCHEC : node et npm sont nécessaires"; exit 1; }
modules=$("$racine/tests/dap/installe.sh" "$1/..") || { echo "ÉCHEC : installation du client de test"; exit 1; }
cp "$1/emulzorv" "$T/"
cd "$T"
# Boot ROM: a loop; blank character set; empty bank PROM.
printf '\061\000\200\000\303\003\000' > QBM71K.bin
head -c 2048 /dev/zero > G-CAR-T9.bin
head -c 2048 /dev/zero | tr '\0' '\377' > T318-C.bin
export QT_QPA_PLATFORM=offscreen
# The addresses listening on a port, from the kernel's table (hexadecimal,
# 0100007F is 127.0.0.1; state 0A is LISTEN).
ecoutent() {
    local hexa
    hexa=$(printf '%04X' "$1")
    cat /proc/net/tcp /proc/net/tcp6 2>/dev/null | awk -v p=":$hexa" '$2 ~ p"$" && $4 == "0A" {print $2}'
}
ecoute() {
    for _ in $(seq 100); do
        [ -n "$(ecoutent "$1")" ] && return 0
        sleep 0.1
    done
    return 1
}
for essai in 1 2 3; do
    port=$((20000 + RANDOM % 20000))
    ./emulzorv --dap-port "$port" > sortie 2>&1 & pid=$!
    ecoute "$port" && break
    kill $pid 2>/dev/null; wait $pid 2>/dev/null
done
ecoute "$port"; verifie "emulzorv écoute sur le port $port" $?
adresses=$(ecoutent "$port")
[ "$adresses" = "0100007F:$(printf '%04X' "$port")" ]; verifie "seulement 127.0.0.1 ($adresses)" $?
NODE_PATH="$modules" timeout 120 node "$racine/tests/dap/session.js" --port "$port"
verifie "session du client de test contre emulzorv --dap-port" $?
kill -0 $pid 2>/dev/null; verifie "la fenêtre vit après la session" $?
# The same port a second time: refused with its reason.
./emulzorv --dap-port "$port" > refus 2>&1; statut=$?
[ $statut = 2 ] && grep -q -- "--dap-port" refus; verifie "port déjà pris : statut 2 et message ($statut)" $?
./emulzorv --dap-port 0 > refus 2>&1; [ $? = 2 ]; verifie "--dap-port 0 refusé" $?
kill $pid 2>/dev/null; wait $pid 2>/dev/null
exit $echec
