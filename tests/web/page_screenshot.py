"""A screenshot of the web page for the documentation: the page built by scripts/web.sh, in
headless chromium at a size where the canvas shows at scale 1, after the lookup of "house".

    /usr/bin/python3 tests/web/page_screenshot.py PAGE_DIR OUTPUT.png
"""
import sys
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

from served_page import served_page, wait_until_running


def main():
    page, output = sys.argv[1:3]
    with served_page(page, window_size='700,760') as (browser, url, _):
        browser.get(url)
        wait_until_running(browser)
        browser.find_element('id', 'screen').click()
        for keys in ('1', 'house' + Keys.ENTER, 'y'):
            time.sleep(0.5)
            ActionChains(browser).send_keys(keys).perform()
        time.sleep(1.5)  # the animation's lines pile up meanwhile
        browser.save_screenshot(output)


if __name__ == '__main__':
    main()
