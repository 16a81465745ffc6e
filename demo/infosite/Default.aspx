<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>资讯导航</title><link rel="stylesheet" href="/site.css"></head>
<body>
<div class="head"><h1 id="title">资讯导航</h1><p id="sub">行业资讯</p></div>
<div class="main">
<div class="box" id="news"><h2>今日资讯</h2>
<table class="grid"><tr><th>时间</th><th>标题</th></tr>
<tr><td>08:30</td><td>隔夜外盘：有色金属普遍收涨</td></tr>
<tr><td>09:10</td><td>央行开展公开市场操作，资金面保持平稳</td></tr>
<tr><td>10:45</td><td>螺纹钢社会库存连续三周下降</td></tr></table></div>
<div class="box" id="research" style="display:none"><h2>研究报告</h2>
<table class="grid"><tr><th>品种</th><th>报告</th><th>观点</th></tr>
<tr><td>铜</td><td>供需双弱下的区间行情</td><td>震荡</td></tr>
<tr><td>原油</td><td>地缘因素与库存的博弈</td><td>偏多</td></tr>
<tr><td>黄金</td><td>降息预期下的配置价值</td><td>偏多</td></tr></table></div>
<p class="note">演示环境：内容仅为示例，不构成投资建议。</p>
</div>
<script>
if (/[?&]typeId=2(&|$)/i.test(location.search)) {
  document.title = '研究导航';
  document.getElementById('title').textContent = '研究导航';
  document.getElementById('sub').textContent = '研究报告';
  document.getElementById('news').style.display = 'none';
  document.getElementById('research').style.display = '';
}
</script></body></html>
