<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>CommandLine</name>
    <message>
        <source>Opens the history of runs (运行记录) alone, without the main window.</source>
        <translation>Opens the history of runs alone, without the main window.</translation>
    </message>
    <message>
        <source>Tarnel外链添加助手: builds inbound links to your website through public SEO query pages. Started without options, it opens its window; &quot;tarnel run&quot; runs domains from the command line instead, and &quot;tarnel import-links&quot; imports the search engines&apos; link exports.</source>
        <translation>Tarnel外链添加助手: builds inbound links to your website through public SEO query pages. Started without options, it opens its window; &quot;tarnel run&quot; runs domains from the command line instead, and &quot;tarnel import-links&quot; imports the search engines&apos; link exports.</translation>
    </message>
</context>
<context>
    <name>Frame</name>
    <message>
        <source>载入窗口模板数据段出错!</source>
        <translation>Cannot load the window template!</translation>
    </message>
    <message>
        <source>载入启动窗口失败</source>
        <translation>Cannot load the start window</translation>
    </message>
    <message>
        <source>分配 %1 字节内存失败!</source>
        <translation>Cannot allocate %1 bytes of memory!</translation>
    </message>
    <message>
        <source>信息：</source>
        <translation>Message:</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>运行时出错!

错误信息：%1
</source>
        <translation>Run-time error!

Details: %1
</translation>
    </message>
</context>
<context>
    <name>History</name>
    <message>
        <source>运行记录的数据库 %1 无法使用，已移到 %2，并新建了一个。</source>
        <translation>The history database %1 could not be used; it was moved to %2 and a new one begun.</translation>
    </message>
    <message>
        <source>运行记录 %1 只能读取，不能写入。运行照常进行，但新的运行不会记入运行记录。</source>
        <translation>The history %1 can only be read. Runs go on as usual, but new runs are not kept in it.</translation>
    </message>
    <message>
        <source>运行记录 %1 无法写入（%2）。运行照常进行，但不再记入运行记录。</source>
        <translation>The history %1 cannot be written (%2). Runs go on as usual, but are no longer kept in it.</translation>
    </message>
</context>
<context>
    <name>HistoryEntry</name>
    <message>
        <source>运行记录…</source>
        <translation>History…</translation>
    </message>
    <message>
        <source>运行记录</source>
        <translation>History</translation>
    </message>
</context>
<context>
    <name>HistoryWindow</name>
    <message>
        <source>已链接</source>
        <translation>linked</translation>
    </message>
    <message>
        <source>提到网址</source>
        <translation>named</translation>
    </message>
    <message>
        <source>已显示</source>
        <translation>shown</translation>
    </message>
    <message>
        <source>未显示</source>
        <translation>not shown</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>未结束</source>
        <translation>not ended</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>completed</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>cancelled</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>关闭窗口</source>
        <translation>window closed</translation>
    </message>
    <message>
        <source>找不到主机</source>
        <translation>host not found</translation>
    </message>
    <message>
        <source>连接被拒绝</source>
        <translation>connection refused</translation>
    </message>
    <message>
        <source>TLS 错误</source>
        <translation>TLS error</translation>
    </message>
    <message>
        <source>TLS 错误（%1）</source>
        <translation>TLS error (%1)</translation>
    </message>
    <message>
        <source>连接失败</source>
        <translation>connection failed</translation>
    </message>
    <message>
        <source>连接失败（%1）</source>
        <translation>connection failed (%1)</translation>
    </message>
    <message>
        <source>超时（下一页之前没有回应）</source>
        <translation>timed out (no answer before the next page)</translation>
    </message>
    <message>
        <source>HTTP 错误页（%1）</source>
        <translation>HTTP error page (%1)</translation>
    </message>
    <message>
        <source>禁止嵌入</source>
        <translation>framing refused</translation>
    </message>
    <message>
        <source>禁止嵌入（%1）</source>
        <translation>framing refused (%1)</translation>
    </message>
    <message>
        <source>没有观察到页面</source>
        <translation>nothing observed</translation>
    </message>
    <message>
        <source>没有观察到页面，这个地址的回应是 HTTP %1</source>
        <translation>nothing observed; the address answers HTTP %1</translation>
    </message>
    <message>
        <source>页面太大：渲染进程超过了内存上限</source>
        <translation>page too large: its renderer passed the memory limit</translation>
    </message>
    <message>
        <source>运行先结束了</source>
        <translation>the run ended first</translation>
    </message>
    <message>
        <source>远程服务，无法观察</source>
        <translation>remote service, not observed</translation>
    </message>
    <message>
        <source>运行记录</source>
        <translation>History</translation>
    </message>
    <message>
        <source>运行</source>
        <translation>Runs</translation>
    </message>
    <message>
        <source>运行列表</source>
        <translation>Runs</translation>
    </message>
    <message>
        <source>只看网址：</source>
        <translation>Domain:</translation>
    </message>
    <message>
        <source>只看网址</source>
        <translation>Domain</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>选中的运行中的查询页：</source>
        <translation>Query pages of the selected run:</translation>
    </message>
    <message>
        <source>选中的运行中的查询页</source>
        <translation>Query pages of the selected run</translation>
    </message>
    <message>
        <source>外链页面</source>
        <translation>Link pages</translation>
    </message>
    <message>
        <source>网址：</source>
        <translation>Domain:</translation>
    </message>
    <message>
        <source>网址</source>
        <translation>Domain</translation>
    </message>
    <message>
        <source>链接到或提及这个网址的查询页</source>
        <translation>Query pages that link to or name this domain</translation>
    </message>
    <message>
        <source>查询页</source>
        <translation>Query pages</translation>
    </message>
    <message>
        <source>查询页的状态</source>
        <translation>State of the query pages</translation>
    </message>
    <message>
        <source>唤醒</source>
        <translation>Wake</translation>
    </message>
    <message>
        <source>让选中的查询页从下一次运行起重新参加</source>
        <translation>Let the selected query pages take part again from the next run</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>把选中的行复制为文本（Ctrl+C）</source>
        <translation>Copy the selected rows as text (Ctrl+C)</translation>
    </message>
    <message>
        <source>导出 CSV…</source>
        <translation>Export CSV…</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>运行记录无法打开。</source>
        <translation>The history cannot be opened.</translation>
    </message>
    <message>
        <source>运行记录无法打开：%1</source>
        <translation>The history cannot be opened: %1</translation>
    </message>
    <message>
        <source>已导出到 %1</source>
        <translation>Exported to %1</translation>
    </message>
    <message>
        <source>无法导出到 %1：%2</source>
        <translation>Cannot export to %1: %2</translation>
    </message>
    <message>
        <source>导出 CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>把这张表保存为 CSV 文件：</source>
        <translation>Save this table as a CSV file:</translation>
    </message>
    <message>
        <source>运行记录-%1-%2.csv</source>
        <translation>history-%1-%2.csv</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>每次运行中链接和提及网站的查询页数</source>
        <translation>Query pages that linked to and named the site in each run</translation>
    </message>
    <message>
        <source>每次运行中链接（绿）和提及（黄）网站的查询页数</source>
        <translation>Query pages that linked (green) and named (yellow) the site in each run</translation>
    </message>
    <message>
        <source>%1：链接 %2，提及 %3</source>
        <translation>%1: linked %2, named %3</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>没有运行</source>
        <translation>No runs</translation>
    </message>
    <message>
        <source>这个网址还没有运行记录</source>
        <translation>No runs of this domain yet</translation>
    </message>
    <message>
        <source>是</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>no</translation>
    </message>
    <message>
        <source>休息到 %1</source>
        <translation>resting until %1</translation>
    </message>
    <message>
        <source>内置</source>
        <translation>built-in</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>编号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>速度（秒）</source>
        <translation>Speed (s)</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <source>原因</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>Shown</translation>
    </message>
    <message>
        <source>提及</source>
        <translation>Named</translation>
    </message>
    <message>
        <source>链接</source>
        <translation>Linked</translation>
    </message>
    <message>
        <source>nofollow</source>
        <translation>nofollow</translation>
    </message>
    <message>
        <source>服务</source>
        <translation>Service</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>rel</source>
        <translation>rel</translation>
    </message>
    <message>
        <source>robots</source>
        <translation>robots</translation>
    </message>
    <message>
        <source>最终显示的地址</source>
        <translation>Address shown</translation>
    </message>
    <message>
        <source>查询页模板</source>
        <translation>Query page template</translation>
    </message>
    <message>
        <source>最近一次的结果</source>
        <translation>Last outcome</translation>
    </message>
    <message>
        <source>首次发现</source>
        <translation>First seen</translation>
    </message>
    <message>
        <source>最后发现</source>
        <translation>Last seen</translation>
    </message>
    <message>
        <source>发现次数</source>
        <translation>Times seen</translation>
    </message>
    <message>
        <source>最近访问</source>
        <translation>Last visit</translation>
    </message>
    <message>
        <source>休息</source>
        <translation>Resting</translation>
    </message>
    <message>
        <source>最近的结果（新的在前）</source>
        <translation>Recent outcomes (newest first)</translation>
    </message>
    <message>
        <source>访问次数</source>
        <translation>Visits</translation>
    </message>
    <message>
        <source>唤醒于</source>
        <translation>Woken at</translation>
    </message>
    <message>
        <source>导入搜索引擎外链数据…</source>
        <translation>Import search engine links…</translation>
    </message>
    <message>
        <source>读入 Google、Bing 或百度站长工具导出的外链文件，看哪些查询页已被搜索引擎记录</source>
        <translation>Read a links file exported from Google, Bing or Baidu webmaster tools, to see which query pages a search engine has recorded</translation>
    </message>
    <message>
        <source>导入搜索引擎外链数据</source>
        <translation>Import search engine links</translation>
    </message>
    <message>
        <source>站长工具导出的外链文件（CSV，UTF-8 或 UTF-16）：</source>
        <translation>Links file from webmaster tools (CSV, UTF-8 or UTF-16):</translation>
    </message>
    <message>
        <source>来源：</source>
        <translation>Source:</translation>
    </message>
    <message>
        <source>来源</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>自动判断</source>
        <translation>Detect</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>正在导入 %1…</source>
        <translation>Importing %1…</translation>
    </message>
    <message>
        <source>未被记录</source>
        <translation>Not recorded</translation>
    </message>
    <message>
        <source>%1 已记录（%2）</source>
        <translation>%1 recorded (%2)</translation>
    </message>
    <message>
        <source>%1 已记录</source>
        <translation>%1 recorded</translation>
    </message>
    <message>
        <source>%1 已记录同一网站（%2）</source>
        <translation>%1 recorded the site (%2)</translation>
    </message>
    <message>
        <source>%1 已记录同一网站</source>
        <translation>%1 recorded the site</translation>
    </message>
    <message>
        <source>搜索引擎记录</source>
        <translation>Search engines</translation>
    </message>
    <message>
        <source>说明：Google 把“用自动程序或服务为自己的网站制造链接”列为链接方案（link scheme）；nofollow、ugc 和 sponsored 只是给搜索引擎的提示；列出每个被查询网站的页面大多会被搜索引擎忽略。“可收录”只表示这个页面没有被状态码、robots.txt、noindex 或 canonical 排除，并不表示它已被收录，也不表示这个链接有助于排名。</source>
        <translation>Note: Google lists &quot;using automated programs or services to create links to your site&quot; as a link scheme; nofollow, ugc and sponsored are hints to search engines; pages that list every site queried are mostly ignored by search engines. &quot;Indexable&quot; only means that the page&apos;s status, robots.txt, noindex or canonical do not rule it out: not that it is indexed, nor that the link helps ranking.</translation>
    </message>
    <message>
        <source>可收录</source>
        <translation>Indexable</translation>
    </message>
    <message>
        <source>不可收录</source>
        <translation>Not indexable</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>robots.txt 不允许抓取</source>
        <translation>robots.txt disallows it</translation>
    </message>
    <message>
        <source>页面要求不收录 noindex</source>
        <translation>the page says noindex</translation>
    </message>
    <message>
        <source>规范地址 canonical 是另一个地址</source>
        <translation>its canonical is another address</translation>
    </message>
    <message>
        <source>HTTP 状态码不是成功</source>
        <translation>HTTP status not a success</translation>
    </message>
    <message>
        <source>再次请求没有得到回答</source>
        <translation>no answer when requested again</translation>
    </message>
    <message>
        <source>没有取得 robots.txt</source>
        <translation>robots.txt not fetched</translation>
    </message>
    <message>
        <source>robots.txt 不允许任何爬虫抓取：运行时跳过，唤醒后再试</source>
        <translation>robots.txt keeps every crawler out: skipped in runs until woken</translation>
    </message>
    <message>
        <source>页面总是 noindex：运行时跳过，唤醒后再试</source>
        <translation>the page always says noindex: skipped in runs until woken</translation>
    </message>
    <message>
        <source>能否收录</source>
        <translation>Indexable</translation>
    </message>
    <message>
        <source>不会计入</source>
        <translation>Never counts</translation>
    </message>
    <message>
        <source>被拦截</source>
        <translation>Blocked</translation>
    </message>
    <message>
        <source>被拦截（HTTP %1）</source>
        <translation>Blocked (HTTP %1)</translation>
    </message>
    <message>
        <source>被拦截（验证页，HTTP %1）</source>
        <translation>Blocked (challenge page, HTTP %1)</translation>
    </message>
    <message>
        <source>%1 页：%2 链接，%3 跟随，%4 可收录，%5 已被搜索引擎记录</source>
        <translation>%1 pages: %2 linked, %3 followed, %4 indexable, %5 seen by engines</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>跟随</source>
        <translation>Followed</translation>
    </message>
    <message>
        <source>无法连接网络（%1）</source>
        <translation>No network (%1)</translation>
    </message>
</context>
<context>
    <name>LinkImport</name>
    <message>
        <source>tarnel import-links：运行记录无法打开：%1
</source>
        <translation>tarnel import-links: the history cannot be opened: %1
</translation>
    </message>
    <message>
        <source>只能读取</source>
        <translation>it is read-only</translation>
    </message>
    <message>
        <source>无法打开</source>
        <translation>it cannot be opened</translation>
    </message>
    <message>
        <source>百度</source>
        <translation>Baidu</translation>
    </message>
    <message>
        <source>文件无法读取：%1</source>
        <translation>the file cannot be read: %1</translation>
    </message>
    <message>
        <source>文件超过 %1 MiB，不像是外链数据的导出文件</source>
        <translation>the file is over %1 MiB, too large for a links export</translation>
    </message>
    <message>
        <source>文件含有 NUL 字节，不是文本文件（CSV）</source>
        <translation>the file holds NUL bytes: it is not a text (CSV) file</translation>
    </message>
    <message>
        <source>文件既不是 UTF-8 也不是带字节顺序标记的 UTF-16 文本；请在表格软件中另存为“CSV UTF-8”</source>
        <translation>the file is neither UTF-8 nor UTF-16 with a byte order mark; save it from the spreadsheet as &quot;CSV UTF-8&quot;</translation>
    </message>
    <message>
        <source>文件中找不到网址列，不是搜索引擎的外链数据</source>
        <translation>no column of addresses: it is not a search engine&apos;s links export</translation>
    </message>
    <message>
        <source>文件中没有一条外链</source>
        <translation>the file holds no link</translation>
    </message>
    <message>
        <source>无法判断文件来自哪个搜索引擎；请指明来源（命令行的 --source，或导入框中的“来源”）</source>
        <translation>cannot tell which search engine the file comes from; name the source (--source on the command line, or Source in the import box)</translation>
    </message>
    <message>
        <source>最新链接</source>
        <translation>latest links</translation>
    </message>
    <message>
        <source>热门链接网站</source>
        <translation>top linking sites</translation>
    </message>
    <message>
        <source>外链</source>
        <translation>inbound links</translation>
    </message>
    <message>
        <source>%1：未导入，%2。</source>
        <translation>%1: not imported, %2.</translation>
    </message>
    <message>
        <source>%1：未导入，运行记录无法写入（%2）。</source>
        <translation>%1: not imported, the history cannot be written (%2).</translation>
    </message>
    <message>
        <source>%1：这个文件已在 %2 导入过，没有新增外链。</source>
        <translation>%1: this file was imported on %2; no new links.</translation>
    </message>
    <message>
        <source>%1：%2 %3，读到 %4 条外链，新增 %5 条；与查询页相符 %6 条（网址相同 %7 条，主机相同 %8 条）。</source>
        <translation>%1: %2 %3, %4 links read, %5 new; %6 match query pages (%7 by address, %8 by host).</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Tarnel外链添加助手</source>
        <translation>Tarnel Link Helper</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>请输入网址。</source>
        <translation>Enter a domain.</translation>
    </message>
    <message>
        <source>请输入速度。</source>
        <translation>Enter a speed.</translation>
    </message>
    <message>
        <source>速度错误。</source>
        <translation>Wrong speed.</translation>
    </message>
    <message>
        <source>网址错误，请输入网站的域名，例如 www.example.com。</source>
        <translation>Not a domain. Enter the website&apos;s domain, such as www.example.com.</translation>
    </message>
    <message>
        <source>另一个 tarnel 正在运行这个网址，请等它结束后再开始。</source>
        <translation>Another tarnel is running this domain. Start again once it has ended.</translation>
    </message>
    <message>
        <source>无法打开 %1：%2。</source>
        <translation>Cannot open %1: %2.</translation>
    </message>
    <message>
        <source>找不到该网站的服务器</source>
        <translation>the website&apos;s server was not found</translation>
    </message>
    <message>
        <source>服务器拒绝了连接</source>
        <translation>the server refused the connection</translation>
    </message>
    <message>
        <source>网络不可达</source>
        <translation>the network is unreachable</translation>
    </message>
    <message>
        <source>服务器在 %1 秒内没有送来页面</source>
        <translation>the server sent no page within %1 seconds</translation>
    </message>
    <message>
        <source>服务器没有及时送来页面</source>
        <translation>the server sent no page in time</translation>
    </message>
    <message>
        <source>页面没有响应</source>
        <translation>the page stopped responding</translation>
    </message>
    <message>
        <source>服务器返回了错误 %1</source>
        <translation>the server answered with error %1</translation>
    </message>
    <message>
        <source>网站的安全证书无效</source>
        <translation>the website&apos;s certificate is not valid</translation>
    </message>
    <message>
        <source>页面崩溃了</source>
        <translation>the page crashed</translation>
    </message>
    <message>
        <source>页面占用的内存过多，已被停止</source>
        <translation>the page used too much memory and was stopped</translation>
    </message>
    <message>
        <source>网络错误 %1</source>
        <translation>network error %1</translation>
    </message>
    <message>
        <source>无法启动内置的批量查询服务。</source>
        <translation>Cannot start the built-in batch-query service.</translation>
    </message>
    <message>
        <source>查询页面列表为空或无法读取：%1。</source>
        <translation>The list of query pages is empty or cannot be read: %1.</translation>
    </message>
    <message>
        <source>横幅广告</source>
        <translation>Banner</translation>
    </message>
    <message>
        <source>打开赞助商网页</source>
        <translation>Opens the sponsor&apos;s page</translation>
    </message>
    <message>
        <source>后台浏览器</source>
        <translation>Background browser</translation>
    </message>
    <message>
        <source>发送为：%1</source>
        <translation>Sent as: %1</translation>
    </message>
    <message>
        <source>工作原理：当用户查询某个网站的Alexa 排名、Google PR值、搜索引擎收录等信息之后，这些工具网站都会把查询情况记录到数据库，并留下所查网站的链接，这样也就等于给自己的网站建立了外链。 </source>
        <translation>How it works: when a site&apos;s Alexa rank, Google PR or search-engine index is looked up, these tool sites record the query and keep a link to the site looked up, which gives your site an inbound link.</translation>
    </message>
    <message>
        <source>速度：            秒 (请填写15~30之间的数字)</source>
        <translation>Speed:            seconds (15 to 30)</translation>
    </message>
    <message>
        <source>Tarnel软件</source>
        <translation>Tarnel</translation>
    </message>
    <message>
        <source>进度</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>网址：http://</source>
        <translation>Site: http://</translation>
    </message>
    <message>
        <source>无法连接网络，请检查网络连接后重试。</source>
        <translation>Cannot reach the network. Check the connection and try again.</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>PageDialogs</name>
    <message>
        <source>阻止此网页显示更多对话框</source>
        <translation>Keep this page from showing more dialogs</translation>
    </message>
    <message>
        <source>网页消息</source>
        <translation>Page message</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>离开此页？</source>
        <translation>Leave this page?</translation>
    </message>
    <message>
        <source>您所做的更改可能不会保存。</source>
        <translation>Changes that you made may not be saved.</translation>
    </message>
    <message>
        <source>离开</source>
        <translation>Leave</translation>
    </message>
    <message>
        <source>留下</source>
        <translation>Stay</translation>
    </message>
    <message>
        <source>需要登录</source>
        <translation>Sign-in required</translation>
    </message>
    <message>
        <source>代理服务器需要登录</source>
        <translation>Proxy sign-in required</translation>
    </message>
    <message>
        <source>%1 要求提供用户名和密码。</source>
        <translation>%1 asks for a user name and password.</translation>
    </message>
    <message>
        <source>该站点提示：%1</source>
        <translation>The site says: %1</translation>
    </message>
    <message>
        <source>用户名：</source>
        <translation>User name:</translation>
    </message>
    <message>
        <source>密码：</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>证书错误</source>
        <translation>Certificate error</translation>
    </message>
    <message>
        <source>%1 的安全证书有问题：
%2

仍要继续访问吗？</source>
        <translation>The certificate of %1 has a problem:
%2

Go on to the page anyway?</translation>
    </message>
    <message>
        <source>继续访问</source>
        <translation>Go on</translation>
    </message>
    <message>
        <source>不访问</source>
        <translation>Do not go</translation>
    </message>
    <message>
        <source>保存文件</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>网页要保存文件到您的电脑：</source>
        <translation>The page wants to save a file on your computer:</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>显示通知</source>
        <translation>show notifications</translation>
    </message>
    <message>
        <source>获取您的位置</source>
        <translation>know your location</translation>
    </message>
    <message>
        <source>使用麦克风</source>
        <translation>use your microphone</translation>
    </message>
    <message>
        <source>使用摄像头</source>
        <translation>use your camera</translation>
    </message>
    <message>
        <source>使用摄像头和麦克风</source>
        <translation>use your camera and microphone</translation>
    </message>
    <message>
        <source>锁定鼠标指针</source>
        <translation>lock your mouse pointer</translation>
    </message>
    <message>
        <source>共享您的屏幕</source>
        <translation>share your screen</translation>
    </message>
    <message>
        <source>共享您的屏幕和声音</source>
        <translation>share your screen and sound</translation>
    </message>
    <message>
        <source>权限请求</source>
        <translation>Permission request</translation>
    </message>
    <message>
        <source>%1 想要%2。</source>
        <translation>%1 wants to %2.</translation>
    </message>
    <message>
        <source>允许</source>
        <translation>Allow</translation>
    </message>
    <message>
        <source>拒绝</source>
        <translation>Deny</translation>
    </message>
</context>
<context>
    <name>QWebEnginePage</name>
    <message>
        <source>Are you sure you want to leave this page? Changes that you made may not be saved.</source>
        <translation>Are you sure you want to leave this page? Changes that you made may not be saved.</translation>
    </message>
</context>
<context>
    <name>RunNotification</name>
    <message numerus="yes">
        <source>%n 个查询页中 %1 个链接到了你的网站</source>
        <translation>
            <numerusform>%1 of %n query page links to your website</numerusform>
            <numerusform>%1 of %n query pages link to your website</numerusform>
        </translation>
    </message>
    <message>
        <source>完成：%1，%2</source>
        <translation>Done: %1, %2</translation>
    </message>
    <message>
        <source>已取消：%1，%2</source>
        <translation>Stopped: %1, %2</translation>
    </message>
    <message>
        <source>失败：%1，%2</source>
        <translation>Failed: %1, %2</translation>
    </message>
    <message>
        <source>查看运行记录</source>
        <translation>Show the history</translation>
    </message>
</context>
<context>
    <name>RunResult</name>
    <message>
        <source>（主要原因：%1）</source>
        <translation> (main reason: %1)</translation>
    </message>
    <message>
        <source>运行结果</source>
        <translation>Run result</translation>
    </message>
    <message>
        <source>查看运行记录</source>
        <translation>View history</translation>
    </message>
    <message>
        <source>完成：%1</source>
        <translation>Done: %1</translation>
    </message>
    <message>
        <source>已取消：%1</source>
        <translation>Cancelled: %1</translation>
    </message>
    <message>
        <source>%1 个查询页中：</source>
        <translation>Of %1 query pages:</translation>
    </message>
    <message>
        <source>链接到你的网站：%1 个（其中 nofollow %2 个）</source>
        <translation>linked to your site: %1 (%2 nofollow)</translation>
    </message>
    <message>
        <source>链接到你的网站：%1 个</source>
        <translation>linked to your site: %1</translation>
    </message>
    <message>
        <source>提到网址：%1 个</source>
        <translation>named it: %1</translation>
    </message>
    <message>
        <source>显示了：%1 个</source>
        <translation>shown: %1</translation>
    </message>
    <message>
        <source>未显示：%1 个</source>
        <translation>not shown: %1</translation>
    </message>
    <message>
        <source>结果未知：%1 个</source>
        <translation>unknown: %1</translation>
    </message>
    <message>
        <source>没有查询页链接到你的网站。主要原因：%1</source>
        <translation>No query page linked to your site. Main reason: %1</translation>
    </message>
    <message>
        <source>%1（%2 个查询页）</source>
        <translation>%1 (%2 query pages)</translation>
    </message>
    <message>
        <source>显示出来的查询页上都没有指向你的网站的链接</source>
        <translation>none of the pages shown had a link to your site</translation>
    </message>
    <message>
        <source>其中跟随 %1 个，可收录 %2 个</source>
        <translation>of them followed: %1, indexable: %2</translation>
    </message>
    <message>
        <source>，已被搜索引擎记录 %1 个</source>
        <translation>, seen by a search engine: %1</translation>
    </message>
</context>
</TS>
