#!/usr/bin/env python3
"""PIN guessing against one account of the LAN server, over loopback only.

Starts the application's command mode (build/kalixo-nidora --commands), starts the server with
one owner account, then sends 1 000 sign-ins with wrong PIN hashes as fast as one client can,
one after the other. Prints how the server answered (401 until the lock, then 429 with
Retry-After), the round trip of one guess, the time the same 1 000 guesses would take with no
lock (1 000 round trips), and the time they take under the lock schedule (computed from it).
Then checks the schedule on the real clock: after waiting out the first lock, one more wrong
guess is answered 401 and the next lock is twice as long.

Usage: bench/pin_attack.py [path to kalixo-nidora (build/kalixo-nidora)] [--no-wait]"""
import json
import os
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

GUESSES = 1000
FIRST_LOCK_S = 30
LONGEST_LOCK_S = 3600
FAILURES_BEFORE_LOCK = 5


def schedule_seconds(guesses):
    """Least time for `guesses` wrong guesses on one account: five at once, then each further
    guess waits for the lock the previous failure set (30 s doubling, at most one hour)."""
    total = 0
    for failures in range(FAILURES_BEFORE_LOCK, guesses):
        total += min(FIRST_LOCK_S * 2 ** (failures - FAILURES_BEFORE_LOCK), LONGEST_LOCK_S)
    return total


def guess(port, pin):
    body = json.dumps({"identifiant": "maman", "pin_hash_hex": pin}).encode()
    req = urllib.request.Request("http://127.0.0.1:%d/api/wifi/login" % port, data=body, method="POST")
    try:
        with urllib.request.urlopen(req, timeout=10) as r:
            return r.status, None
    except urllib.error.HTTPError as e:
        return e.code, e.headers.get("Retry-After")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    binary = args[0] if args else os.path.join(root, "build", "kalixo-nidora")
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, LOCALAPPDATA=os.path.join(work, "appdata"))
        app = subprocess.Popen([binary, "--commands"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, text=True)

        def send(cmd, **kwargs):
            app.stdin.write(json.dumps({"cmd": cmd, "args": kwargs}) + "\n")
            app.stdin.flush()
            return json.loads(app.stdout.readline())

        owner = {"id": "c-prop", "identifiant": "maman", "role": "proprietaire", "actif": True,
                 "sel_hex": "00" * 16, "pin_hash_hex": "ab" * 32}
        status = send("demarrer_serveur_wifi", port=0, snapshotJson=json.dumps({"comptes": [owner]}))
        port = json.loads(status["valeur"])["port"]
        print("bench: server on 127.0.0.1:%d" % port)

        answers = {}
        first_retry = None
        t0 = time.perf_counter()
        for i in range(GUESSES):
            code, retry = guess(port, "%064x" % i)
            answers[code] = answers.get(code, 0) + 1
            if code == 429 and first_retry is None:
                first_retry = retry
        elapsed = time.perf_counter() - t0
        per_guess = elapsed / GUESSES
        print("bench: %d wrong guesses sent back to back in %.2f s (%.2f ms each): %s; first Retry-After %s s"
              % (GUESSES, elapsed, per_guess * 1000, ", ".join("%d x %d" % (n, c) for c, n in sorted(answers.items())),
                 first_retry))
        print("bench: with no lock, %d guesses take %.1f s (%d round trips)" % (GUESSES, GUESSES * per_guess, GUESSES))
        locked = schedule_seconds(GUESSES)
        print("bench: under the lock schedule, %d guesses take at least %d s = %.1f days" % (GUESSES, locked, locked / 86400))

        if "--no-wait" not in sys.argv:
            time.sleep(FIRST_LOCK_S + 0.5)
            code, _ = guess(port, "f" * 64)
            code2, retry2 = guess(port, "e" * 64)
            print("bench: after waiting %d s: the 6th wrong guess answers %d, the next %d with Retry-After %s s"
                  % (FIRST_LOCK_S, code, code2, retry2))
        send("arreter_serveur_wifi")
        app.stdin.close()
        app.wait(timeout=10)


if __name__ == "__main__":
    main()
