"""Screenshots of the web page for the documentation: the page built by scripts/web.sh, in
headless chromium, after the lookup of "house": at a desktop size where the canvas shows at
scale 1 (OUTPUT.png), and with --phone on a phone held upright and sideways (OUTPUT-phone.png,
OUTPUT-phone-sideways.png: 390x844 CSS pixels at a pixel ratio of 3, touch screen).

    /usr/bin/python3 tests/web/page_screenshot.py [--phone] PAGE_DIR OUTPUT.png
"""
import sys
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

from served_page import served_page, wait_until_running

PHONE = (390, 844, 3)


def look_up_house(browser):
    browser.find_element('id', 'screen').click()
    for keys in ('1', 'house' + Keys.ENTER, 'y'):
        time.sleep(0.5)
        ActionChains(browser).send_keys(keys).perform()
    time.sleep(1.5)  # the animation's lines pile up meanwhile


def phone(browser, width, height, ratio):
    browser.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
        'width': width, 'height': height, 'deviceScaleFactor': ratio, 'mobile': True})
    browser.execute_cdp_cmd('Emulation.setTouchEmulationEnabled',
                            {'enabled': True, 'maxTouchPoints': 5})
    browser.execute_script("window.dispatchEvent(new Event('resize'))")
    time.sleep(0.5)


def main():
    arguments = sys.argv[1:]
    phones = '--phone' in arguments
    page, output = [a for a in arguments if a != '--phone'][:2]
    with served_page(page, window_size='700,760') as (browser, url, _):
        browser.get(url)
        wait_until_running(browser)
        look_up_house(browser)
        browser.save_screenshot(output)
        if phones:
            stem = output[:-4] if output.endswith('.png') else output
            width, height, ratio = PHONE
            phone(browser, width, height, ratio)
            browser.save_screenshot(stem + '-phone.png')
            phone(browser, height, width, ratio)
            browser.save_screenshot(stem + '-phone-sideways.png')


if __name__ == '__main__':
    main()
