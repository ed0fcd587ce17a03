"""The web page served on 127.0.0.1 at a port free at the time, in headless chromium driven by
selenium: for the browser test, the screenshot and the benchmark. Needs Debian's python3-selenium,
chromium and chromium-driver (/usr/bin/chromedriver).
"""
import contextlib
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.remote.remote_connection import RemoteConnection

WAIT_SECONDS = 20


def free_port():
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


def wait_for_server(port):
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        try:
            with socket.create_connection(('127.0.0.1', port), timeout=1):
                return
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.1)


@contextlib.contextmanager
def served_page(page_dir, window_size='1400,1100', logging=False, command_seconds=None):
    """Yields (browser, url, driver service) with the page's server listening. With
    `command_seconds`, a browser command still unanswered after that long (the page hangs)
    raises urllib3's ReadTimeoutError rather than waiting for ever."""
    port = free_port()
    server = subprocess.Popen(
        [sys.executable, '-m', 'http.server', str(port), '--bind', '127.0.0.1',
         '--directory', page_dir],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    profile = tempfile.mkdtemp(prefix='lexideck-web-')
    browser = None
    # The driver in a process group of its own, which the browser it starts joins.
    service = Service('/usr/bin/chromedriver', popen_kw={'start_new_session': True})
    try:
        options = webdriver.ChromeOptions()
        for argument in ('--headless=new', '--disable-gpu', '--hide-scrollbars',
                         '--disable-dev-shm-usage', '--disable-background-networking',
                         '--disable-component-update', '--disable-sync', '--no-first-run',
                         '--window-size=' + window_size, '--user-data-dir=' + profile):
            options.add_argument(argument)
        # Chromium will not start as root inside its sandbox; anyone else keeps the sandbox.
        if hasattr(os, 'geteuid') and os.geteuid() == 0:
            options.add_argument('--no-sandbox')
        if logging:
            options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        if command_seconds is not None:
            RemoteConnection.set_timeout(command_seconds)
        browser = webdriver.Chrome(service=service, options=options)
        browser.set_page_load_timeout(WAIT_SECONDS)
        browser.set_script_timeout(WAIT_SECONDS)
        wait_for_server(port)
        # For a test that takes the network away.
        service.page_server = server
        yield browser, 'http://127.0.0.1:%d/' % port, service
    finally:
        try:
            if browser is not None:
                browser.quit()
        finally:
            end_driver(service)  # a hung page keeps the browser from quitting when told to
            server.terminate()  # harmless when a test has ended it
            server.wait(timeout=10)
            shutil.rmtree(profile, ignore_errors=True)


def end_driver(service):
    """Ends the driver of `service` and the browser it started, whatever they are doing."""
    driver = getattr(service, 'process', None)
    if driver is not None:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(driver.pid, signal.SIGKILL)


def wait_until_running(browser):
    """Waits until the page says the program runs."""
    deadline = time.monotonic() + WAIT_SECONDS
    while 'Running' not in browser.find_element('id', 'status').text:
        if time.monotonic() > deadline:
            raise RuntimeError('the page did not start the program')
        time.sleep(0.1)
