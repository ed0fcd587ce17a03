"""A screenshot of the web page for the documentation: the page built by scripts/web.sh, in
headless chromium at a size where the canvas shows at scale 1, after the lookup of "house".

    /usr/bin/python3 tests/web/page_screenshot.py PAGE_DIR OUTPUT.png
"""
import socket
import subprocess
import sys
import tempfile
import shutil
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys


def main():
    page, output = sys.argv[1:3]
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        port = probe.getsockname()[1]
    server = subprocess.Popen([sys.executable, '-m', 'http.server', str(port), '--bind',
                               '127.0.0.1', '--directory', page],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    profile = tempfile.mkdtemp(prefix='lexideck-web-shot-')
    options = webdriver.ChromeOptions()
    for argument in ('--headless=new', '--no-sandbox', '--disable-gpu', '--hide-scrollbars',
                     '--window-size=700,760', '--user-data-dir=' + profile):
        options.add_argument(argument)
    browser = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)
    try:
        time.sleep(0.5)
        browser.get('http://127.0.0.1:%d/' % port)
        deadline = time.monotonic() + 30
        while 'Running' not in browser.find_element('id', 'status').text:
            if time.monotonic() > deadline:
                raise SystemExit('the page did not start')
            time.sleep(0.1)
        browser.find_element('id', 'screen').click()
        for keys in ('1', 'house' + Keys.ENTER, 'y'):
            time.sleep(0.5)
            ActionChains(browser).send_keys(keys).perform()
        time.sleep(1.5)  # the animation's lines pile up meanwhile
        browser.save_screenshot(output)
    finally:
        browser.quit()
        server.terminate()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == '__main__':
    main()
