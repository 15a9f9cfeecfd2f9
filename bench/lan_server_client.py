#!/usr/bin/env python3
"""Joins the LAN server as a collaborator's browser does, over loopback only: invitation check,
salt, PBKDF2 hashes of PIN and password, sign-in. Prints the session token.

Usage: lan_server_client.py PORT CREDENTIALS_JSON"""
import hashlib
import json
import sys
import urllib.parse
import urllib.request

ITERATIONS = 600_000


def call(port, method, path, body=None):
    data = None if body is None else json.dumps(body).encode("utf-8")
    req = urllib.request.Request("http://127.0.0.1:%d%s" % (port, path), data=data, method=method)
    try:
        with urllib.request.urlopen(req, timeout=10) as r:
            return json.loads(r.read().decode("utf-8"))
    except urllib.error.HTTPError as e:
        sys.exit("%s %s: %d %s" % (method, path, e.code, e.read().decode("utf-8")))


def main():
    port = int(sys.argv[1])
    with open(sys.argv[2], encoding="utf-8") as f:
        cred = json.load(f)
    joined = call(port, "POST", "/api/wifi/rejoindre", {"code": cred["code"], "device_label": "banc"})
    salt = call(port, "GET", "/api/wifi/salt?identifiant=" + urllib.parse.quote(joined["identifiant"]))["sel_hex"]
    h = lambda secret: hashlib.pbkdf2_hmac("sha256", secret.encode("utf-8"), bytes.fromhex(salt), ITERATIONS).hex()
    signed = call(port, "POST", "/api/wifi/login", {
        "identifiant": cred["identifiant"], "pin_hash_hex": h(cred["pin"]),
        "mot_de_passe_hash_hex": h(cred["mot_de_passe"]), "code_invite": cred["code"],
        "nouveau_sel_hex": "", "nouveau_pin_hash_hex": "", "nouveau_mdp_hash_hex": "",
        "device_label": "Banc de charge (wrk)"})
    print(signed["token"])


if __name__ == "__main__":
    main()
