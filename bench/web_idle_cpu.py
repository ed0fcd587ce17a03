"""The CPU the web page uses while the program waits at the menu (the line animation running):
the page built by scripts/web.sh, served on 127.0.0.1, in headless chromium. Over five rounds of
10 seconds it reports, as medians in shares of one core:

- the page's own work: the time the program runs between two of its waits (the animation
  steps, the polls, the rows handed to the canvas), measured inside the page;
- every process of the browser, and the page's renderer process alone;
- for comparison, the same browser showing a bare canvas that changes one pixel row in every
  animation frame: what drawing any 60-frame animation costs there.

The goals are at most 5% for the whole browser and under 3% for the page's own work; the script
exits 1 when a median is over its goal.

    /usr/bin/python3 bench/web_idle_cpu.py [PAGE_DIR]     default: build-web/page
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
from served_page import served_page, wait_until_running  # noqa: E402

SECONDS = 10
ROUNDS = 5
GOAL_PERCENT = 3.0
WHOLE_GOAL_PERCENT = 5.0
TICKS = os.sysconf('SC_CLK_TCK')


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


# Counts the time from each wake-up of the program's wait to its next wait.
MEASURE_OWN_WORK = """
const screen = Module.lexideckScreen;
const wait = screen.wait;
window.lexideckBusy = 0;
let woke = 0;
screen.wait = function (milliseconds) {
  if (woke) window.lexideckBusy += performance.now() - woke;
  woke = 0;
  return wait(milliseconds).then(function () { woke = performance.now(); });
};
"""

BARE_PAGE = 'data:text/html,<canvas id=c width=640 height=480></canvas>'
BARE_ANIMATION = """
const context = document.getElementById('c').getContext('2d', {alpha: false});
const row = context.createImageData(640, 1);
let n = 0;
(function frame() {
  row.data.fill(n & 255);
  context.putImageData(row, 0, 300 + (n++ % 150));
  requestAnimationFrame(frame);
})();
"""


def measure(service, rounds, browser=None):
    """Medians of the whole browser's and the renderer's CPU, and of the page's own work."""
    whole, renderer, own = [], [], []
    for _ in range(rounds):
        before = processes()
        pids = descendants(service.process.pid, before) - {service.process.pid}
        busy_before = browser.execute_script('return window.lexideckBusy') if browser else 0
        start = time.monotonic()
        time.sleep(SECONDS)
        after = processes()
        elapsed = time.monotonic() - start
        if browser:
            busy = browser.execute_script('return window.lexideckBusy') - busy_before
            own.append(100.0 * busy / 1000.0 / elapsed)
        for share, renderer_only in ((whole, False), (renderer, True)):
            used = ticks(pids, after, renderer_only) - ticks(pids, before, renderer_only)
            share.append(100.0 * used / TICKS / elapsed)
    return whole, renderer, own


def report(label, shares):
    print('  %s: median %.2f%% of a core (rounds: %s)' % (
        label, statistics.median(shares), ', '.join('%.2f' % s for s in shares)))


def main():
    page = sys.argv[1] if len(sys.argv) > 1 else 'build-web/page'
    with served_page(page) as (browser, url, service):
        browser.get(url)
        wait_until_running(browser)
        time.sleep(2)  # past the start-up
        browser.execute_script(MEASURE_OWN_WORK)
        whole, renderer, own = measure(service, ROUNDS, browser)
        browser.get(BARE_PAGE)
        browser.execute_script(BARE_ANIMATION)
        time.sleep(1)
        bare_whole, bare_renderer, _ = measure(service, ROUNDS)
        print('web page idle at the menu, %d x %d s in headless chromium:' % (ROUNDS, SECONDS))
        report("the page's own work", own)
        report('whole browser', whole)
        report('page renderer', renderer)
        print('a bare canvas changing one row per animation frame, in the same browser:')
        report('whole browser', bare_whole)
        report('page renderer', bare_renderer)
        met = statistics.median(own) < GOAL_PERCENT and \
            statistics.median(whole) <= WHOLE_GOAL_PERCENT
        return 0 if met else 1


if __name__ == '__main__':
    sys.exit(main())
