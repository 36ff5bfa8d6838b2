#!/usr/bin/env python3
"""Checks the stand-in's request log against a list of expected requests.

  check_requests.py EXPECT_FILE STUB_LOG

Each line of EXPECT_FILE is a route and the values it must have been sent
with (query or form, decoded), or "!" and a route (with values) that must not
have been asked for; "#" starts a comment. Values may be quoted with '"'.

  promvista/getAuth/index key=5f3a... install=true udid=null installed_games=null
  ! promvista/sendData/moreappsClick
Exits 1 and says which line failed.
"""
import json
import shlex
import sys


def matches(entry, route, wanted):
    if entry.get("route") != route:
        return False
    sent = dict(entry.get("query") or {})
    sent.update(entry.get("form") or {})
    return all(str(sent.get(k)) == v for k, v in wanted.items())


def main():
    expect_file, log_file = sys.argv[1], sys.argv[2]
    entries = [json.loads(line) for line in open(log_file) if line.strip()]
    failed = 0
    for number, line in enumerate(open(expect_file), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        words = shlex.split(line)
        absent = words[0] == "!"
        if absent:
            words = words[1:]
        route, wanted = words[0], dict(w.split("=", 1) for w in words[1:])
        found = [e for e in entries if matches(e, route, wanted)]
        if absent and found:
            print(f"{expect_file}:{number}: asked for although it must not be: {found[0].get('raw_query')}")
            failed += 1
        elif not absent and not found:
            seen = [e.get("raw_query") for e in entries if e.get("route") == route]
            print(f"{expect_file}:{number}: no such request; {route} was asked with: {seen or 'nothing'}")
            failed += 1
    if failed:
        sys.exit(1)
    print(f"{expect_file}: every expected request was made")


if __name__ == "__main__":
    main()
