"""The CPU the web page uses while the program waits at the menu (the line animation running):
the page built by scripts/web.sh, served on 127.0.0.1, in headless chromium. Every process of
that browser is measured over 10 seconds, five times; the medians are reported as shares of one
core, for the whole browser and for the page's own renderer process. The goal is under 3% for
the whole browser; the script exits 1 when the median is over it.

    /usr/bin/python3 bench/web_idle_cpu.py [PAGE_DIR]     default: build-web/page
"""
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

SECONDS = 10
ROUNDS = 5
GOAL_PERCENT = 3.0
TICKS = os.sysconf('SC_CLK_TCK')


def free_port():
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


def processes():
    """pid -> (parent pid, command line, CPU ticks) of every process readable now."""
    table = {}
    for name in os.listdir('/proc'):
        if not name.isdigit():
            continue
        try:
            with open('/proc/%s/stat' % name) as stat:
                fields = stat.read().rsplit(')', 1)[1].split()
            with open('/proc/%s/cmdline' % name, 'rb') as cmdline:
                command = cmdline.read().replace(b'\0', b' ').decode(errors='replace')
        except OSError:
            continue
        table[int(name)] = (int(fields[1]), command, int(fields[11]) + int(fields[12]))
    return table


def descendants(root, table):
    found = {root}
    grew = True
    while grew:
        grew = False
        for pid, (parent, _, _) in table.items():
            if parent in found and pid not in found:
                found.add(pid)
                grew = True
    return found


def ticks(pids, table, renderer_only):
    total = 0
    for pid in pids:
        if pid in table:
            _, command, used = table[pid]
            if not renderer_only or '--type=renderer' in command:
                total += used
    return total


def main():
    page = sys.argv[1] if len(sys.argv) > 1 else 'build-web/page'
    port = free_port()
    server = subprocess.Popen([sys.executable, '-m', 'http.server', str(port), '--bind',
                               '127.0.0.1', '--directory', page],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    profile = tempfile.mkdtemp(prefix='lexideck-web-bench-')
    options = webdriver.ChromeOptions()
    for argument in ('--headless=new', '--no-sandbox', '--disable-gpu', '--window-size=1400,1100',
                     '--user-data-dir=' + profile):
        options.add_argument(argument)
    service = Service('/usr/bin/chromedriver')
    browser = webdriver.Chrome(service=service, options=options)
    try:
        time.sleep(0.5)
        browser.get('http://127.0.0.1:%d/' % port)
        deadline = time.monotonic() + 30
        while 'Running' not in browser.find_element('id', 'status').text:
            if time.monotonic() > deadline:
                raise SystemExit('the page did not start')
            time.sleep(0.1)
        time.sleep(2)  # past the start-up
        whole, renderer = [], []
        for _ in range(ROUNDS):
            before = processes()
            pids = descendants(service.process.pid, before) - {service.process.pid}
            start = time.monotonic()
            time.sleep(SECONDS)
            after = processes()
            elapsed = time.monotonic() - start
            for share, renderer_only in ((whole, False), (renderer, True)):
                used = ticks(pids, after, renderer_only) - ticks(pids, before, renderer_only)
                share.append(100.0 * used / TICKS / elapsed)
        print('web page idle at the menu, %d x %d s in headless chromium:' % (ROUNDS, SECONDS))
        print('  whole browser: median %.2f%% of a core (rounds: %s)' % (
            statistics.median(whole), ', '.join('%.2f' % s for s in whole)))
        print('  page renderer: median %.2f%% of a core (rounds: %s)' % (
            statistics.median(renderer), ', '.join('%.2f' % s for s in renderer)))
        return 0 if statistics.median(whole) < GOAL_PERCENT else 1
    finally:
        browser.quit()
        server.terminate()


if __name__ == '__main__':
    sys.exit(main())
